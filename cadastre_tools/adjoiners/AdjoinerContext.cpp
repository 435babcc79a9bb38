#include "cadastre_tools/adjoiners/AdjoinerContext.h"

QString AdjoinerPlotId;
engine::Feature AdjoinerPlotFeature;
TDinArrayOfPoints AdjoinerPlotNodes;
int AdjoinerPlotNodeCount = 0;
QString AdjoinerName;
QString AdjoinerLetter1, AdjoinerLetter2;
QString AdjoinerOwnerKind;
QStringList AdjoinerPersonFields;
bool AdjoinerSimpleMode = false;

TAdjoinerContextScope::TAdjoinerContextScope()
    : PlotId_(AdjoinerPlotId), PlotFeature_(AdjoinerPlotFeature), PlotNodes_(AdjoinerPlotNodes),
      PlotNodeCount_(AdjoinerPlotNodeCount), Name_(AdjoinerName), Letter1_(AdjoinerLetter1),
      Letter2_(AdjoinerLetter2), OwnerKind_(AdjoinerOwnerKind), PersonFields_(AdjoinerPersonFields),
      SimpleMode_(AdjoinerSimpleMode)
{
}

TAdjoinerContextScope::~TAdjoinerContextScope()
{
    AdjoinerPlotId = PlotId_;
    AdjoinerPlotFeature = PlotFeature_;
    AdjoinerPlotNodes = PlotNodes_;
    AdjoinerPlotNodeCount = PlotNodeCount_;
    AdjoinerName = Name_;
    AdjoinerLetter1 = Letter1_;
    AdjoinerLetter2 = Letter2_;
    AdjoinerOwnerKind = OwnerKind_;
    AdjoinerPersonFields = PersonFields_;
    AdjoinerSimpleMode = SimpleMode_;
}
