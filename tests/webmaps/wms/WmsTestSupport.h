// The WMS tests' common ground: a run's folders in a scratch program folder, the engine of that
// run, a recording message service, and the capabilities documents the stand-in server answers.
#pragma once

#include "common/StandInHttpServer.h"
#include "common/TestSupport.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "platform/RecordingMessageService.h"
#include "webmaps/wms/TWMSEngine.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

namespace wmstest {

// A 1.3.0 document whose GetMap lists two image formats and the exception format, whose top layer
// has CRS EPSG:28406 and the named layers a and b (b not queryable), GetMap at GetMapUrl.
inline QByteArray Capabilities130(const QString& GetMapUrl, const QByteArray& Extra = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<WMS_Capabilities version=\"1.3.0\" xmlns=\"http://www.opengis.net/wms\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n"
           "<Service><Name>WMS</Name><Title>Кадастр</Title><Abstract>Карта участков</Abstract></Service>\n"
           "<Capability><Request>\n"
           "<GetCapabilities><Format>text/xml</Format></GetCapabilities>\n"
           "<GetMap><Format>image/png</Format><Format>image/jpeg</Format>"
           "<Format>application/vnd.ogc.se_xml</Format>\n"
           "<DCPType><HTTP><Get><OnlineResource xlink:type=\"simple\" xlink:href=\"" +
           GetMapUrl.toUtf8() +
           "\"/></Get></HTTP></DCPType></GetMap>\n"
           "</Request>\n"
           "<Layer><Title>Все слои</Title><CRS>EPSG:28406</CRS><CRS>EPSG:4326</CRS>\n"
           "<Layer queryable=\"1\"><Name>a</Name><Title>Слой A</Title><Abstract>Участки</Abstract>"
           "<Style><Name>s1</Name><Title>Стиль 1</Title></Style></Layer>\n"
           "<Layer queryable=\"0\"><Name>b</Name><Title>Слой B</Title></Layer>\n" +
           Extra + "</Layer></Capability></WMS_Capabilities>\n";
}

// The same service as a 1.1.1 document with a DOCTYPE and an internal subset.
inline QByteArray Capabilities111(const QString& GetMapUrl)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE WMT_MS_Capabilities SYSTEM "
           "\"http://schemas.opengis.net/wms/1.1.1/capabilities_1_1_1.dtd\"\n"
           " [ <!ELEMENT VendorSpecificCapabilities EMPTY> ]>\n"
           "<WMT_MS_Capabilities version=\"1.1.1\">\n"
           "<Service><Name>OGC:WMS</Name><Title>Старый сервер</Title></Service>\n"
           "<Capability><Request>\n"
           "<GetMap><Format>image/png</Format><Format>image/jpeg</Format>\n"
           "<DCPType><HTTP><Get><OnlineResource xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "xlink:href=\"" +
           GetMapUrl.toUtf8() +
           "\"/></Get></HTTP></DCPType></GetMap>\n"
           "</Request>\n"
           "<Layer><Title>Все слои</Title><SRS>EPSG:28406</SRS>\n"
           "<Layer><Name>a</Name><Title>Слой A</Title>"
           "<LatLonBoundingBox minx=\"35\" miny=\"47\" maxx=\"36\" maxy=\"48\"/></Layer>\n"
           "<Layer><Name>b</Name><Title>Слой B</Title></Layer>\n"
           "</Layer></Capability></WMT_MS_Capabilities>\n";
}

// A server list of the given Server elements.
inline QByteArray ServerList(const QByteArray& Servers, const QByteArray& Root = "WMS_ServerList")
{
    return "<?xml version=\"1.0\"?>\n<" + Root + ">\n" + Servers + "</" + Root + ">\n";
}

inline QByteArray Server(const QString& Description, const QString& Url,
                         const QByteArray& Extra = QByteArray())
{
    return "<Server><HTTP>" + Url.toUtf8() + "</HTTP><Description>" + Description.toUtf8() +
           "</Description>" + Extra + "</Server>\n";
}

// A run of the program in a scratch folder: its folders and settings made, the engine of the run
// made on demand (after the test wrote its server list).
class WmsRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SetupGlobalVar(Scratch.file("veldmark")));
        SilentMode = false;
    }
    void TearDown() override { WmsEngine.reset(); }

    QString ListFile() const { return GlobalVar.Settings.AppDir + "/WMS_ServerList.xml"; }
    void WriteList(const QByteArray& Bytes) { ASSERT_TRUE(testsupport::writeBytes(ListFile(), Bytes)); }
    TWMSEngine& Engine() { return WmsEngine ? *WmsEngine : CreateWmsEngine(); }

    testsupport::ScratchDir Scratch;
    platform::RecordingMessageService Messages;
};

} // namespace wmstest
