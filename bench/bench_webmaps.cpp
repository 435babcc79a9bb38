// SK-63 to WGS84 of 1,000,000 points of zone 5 through the program's form (the parameters in force,
// parsed once per change of its fields), against PROJ's pipeline of the same transformation run by
// proj_trans_generic on the same points (what cct runs). Each figure is the best of three runs taken
// in turn with its peer; both sides convert into arrays made before the clock starts.
#include "BenchParcels.h"
#include "BenchProgram.h"
#include "core/base/GlobalVar.h"
#include "webmaps/ck63/TFormCK63.h"

#include <proj.h>

#include <QDir>

#include <cmath>
#include <cstdio>
#include <vector>

using namespace bench;

namespace {

constexpr int Count = 1000000;

const char* const Pipeline =
    "+proj=pipeline +step +inv +proj=tmerc +lat_0=0 +lon_0=35.5 +k=1 +x_0=5300057 +y_0=-9209.69 "
    "+ellps=krass +step +proj=cart +ellps=krass +step +proj=helmert +x=-10 +y=-92 +z=-76.3 +rx=-0.22 "
    "+ry=-0.4 +rz=-0.9 +s=0 +convention=coordinate_frame +step +inv +proj=cart +ellps=WGS84";

} // namespace

int main(int argc, char** argv)
{
    BenchProgram program(argc, argv);
    GlobalVar.Settings.AppDir = program.Dir().path();
    TFormCK63 form;

    // A grid over zone 5: East 5,150,057 to 5,450,057, North 4,900,000 to 5,750,000.
    std::vector<double> east(Count), north(Count);
    for (int i = 0; i < Count; ++i) {
        east[i] = 5150057 + 300000.0 * (i % 1000) / 999;
        north[i] = 4900000 + 850000.0 * (i / 1000) / 999;
    }
    std::vector<double> lat(Count), lon(Count);

    PJ_CONTEXT* ctx = proj_context_create();
    PJ* pj = proj_create(ctx, Pipeline);
    if (!pj) {
        std::fprintf(stderr, "PROJ does not know the pipeline\n");
        return 1;
    }
    std::vector<double> x(Count), y(Count);

    const auto ours = [&] {
        const auto t = Clock::now();
        for (int i = 0; i < Count; ++i) {
            const TCk63Pair geo = form.Sk63ToWgs84(north[i], east[i]);
            lat[i] = geo.First;
            lon[i] = geo.Second;
        }
        return msSince(t);
    };
    const auto peer = [&] {
        x = east;
        y = north;
        const auto t = Clock::now();
        proj_trans_generic(pj, PJ_FWD, x.data(), sizeof(double), Count, y.data(), sizeof(double), Count,
                           nullptr, 0, 0, nullptr, 0, 0);
        return msSince(t);
    };
    const auto [oursMs, peerMs] = bestInTurn(ours, peer);

    // Both sides must agree to a millimetre, or the comparison means nothing.
    double worst = 0;
    for (int i = 0; i < Count; i += 997) {
        const double dLat = (lat[i] - proj_todeg(y[i])) * 111200;
        const double dLon = (lon[i] - proj_todeg(x[i])) * 111200 * std::cos(lat[i] * M_PI / 180);
        worst = std::max(worst, std::hypot(dLat, dLon));
    }
    proj_destroy(pj);
    proj_context_destroy(ctx);
    if (!(worst < 0.001)) {
        std::fprintf(stderr, "the results differ by %.4f m\n", worst);
        return 1;
    }
    line("sk63_to_wgs84: 1,000,000 points of zone 5", oursMs, peerMs, 1.0);
    return 0;
}
