/*
 * Turns the text fields of a snapshot request into checked numbers and builds the HTML page that
 * shows a Google map from them. GooglePageValuesOf does the checking and GooglePageLines the
 * writing. A zoom or map type of -1 stands for one not given; the page then has its sized map
 * element but no script to fill it.
 */
#include "snapshot/GooglePage.h"

#include "webmaps/ck63/ScriptText.h"

#include <QUrl>

bool GooglePageValuesOf(const TSnapshotRequestText& Request, TGooglePageValues& Values, QString& Reason)
{
    // Working on a copy keeps what the request does not set, such as Api and Key, and leaves
    // Values unchanged when a check fails.
    TGooglePageValues v = Values;
    v.Lat = Request.Lat;
    v.Lon = Request.Lon;
    v.Zoom = v.MapId = -1;
    const TSnapshotFile file = TSnapshotFile::Request;
    // The chain stops at the first failure, so Reason describes that field. Width and height are
    // required and start at 1, while zoom and map type are checked only when present. The highest
    // map type is the count less one, because it indexes a table.
    if (!ReadSnapshotWhole(file, "W", Request.W, 1, SnapshotMaxPixels, v.W, Reason) ||
        !ReadSnapshotWhole(file, "H", Request.H, 1, SnapshotMaxPixels, v.H, Reason) ||
        (Request.Zoom && !ReadSnapshotWhole(file, "ZOOM", *Request.Zoom, 0, GoogleMaxZoom, v.Zoom, Reason)) ||
        (Request.MapId &&
         !ReadSnapshotWhole(file, "MAPID", *Request.MapId, 0, GoogleMapTypeCount - 1, v.MapId, Reason)))
        return false;
    Values = v;
    return true;
}

QStringList GooglePageLines(const TGooglePageValues& Values)
{
    QStringList page = {
        QStringLiteral("<!DOCTYPE html>"),
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"/>"),
        QStringLiteral("<title>map v4</title>"),
    };
    // The range test on MapId also protects the lookup in GoogleMapTypes below, whoever filled
    // Values.
    const bool map = Values.Zoom >= 0 && Values.Zoom <= GoogleMaxZoom && Values.MapId >= 0 &&
                     Values.MapId < GoogleMapTypeCount;
    if (map) {
        // The key is percent-encoded as a part of the address, and the whole address is later
        // escaped for the HTML attribute; the two steps serve different syntaxes. The callback
        // parameter must name the function defined in the script below, which Google's API calls
        // once it has loaded.
        const QString api = Values.Api + QStringLiteral("/maps/api/js?language=ru&key=") +
                            QString::fromLatin1(QUrl::toPercentEncoding(Values.Key)) +
                            QStringLiteral("&callback=initMap");
        const QString zoom = QString::number(Values.Zoom);
        // The coordinates are still the request's text, so they are written as string literals and
        // made numbers in the page by Number. The map is created at zoom 20 and then set to the
        // requested zoom. A double click sets that zoom and the centre again, undoing what the
        // user or the click itself changed.
        page << QStringLiteral("<script async defer src=\"") + api.toHtmlEscaped() +
                    QStringLiteral("\" type=\"text/javascript\" ></script>")
             << QStringLiteral("<script type=\"text/javascript\">") << QStringLiteral("function initMap() {")
             << QStringLiteral("  var latlng = new google.maps.LatLng(Number(") +
                    JsonStringLiteral(Values.Lat) + QStringLiteral("),Number(") +
                    JsonStringLiteral(Values.Lon) + QStringLiteral("));")
             << QStringLiteral("  var myOptions = {") << QStringLiteral("     zoom: 20,")
             << QStringLiteral("     center: latlng,")
             << QStringLiteral("     mapTypeId: google.maps.MapTypeId.") +
                    QLatin1String(GoogleMapTypes[Values.MapId]) + QLatin1Char(',')
             << QStringLiteral("     mapTypeControl: false,") << QStringLiteral("     rotateControl: false,")
             << QStringLiteral("     streetViewControl: false,")
             << QStringLiteral("     scaleControl: false,") << QStringLiteral("     zoomControl: true,")
             << QStringLiteral("     zoomControlOptions: {position: google.maps.ControlPosition.TOP_LEFT}")
             << QStringLiteral("    };")
             << QStringLiteral("    var map = new google.maps.Map(document.getElementById(\"map_canvas\"), "
                               "myOptions);")
             << QStringLiteral("    map.setZoom(") + zoom + QStringLiteral(");")
             << QStringLiteral("    map.addListener('dblclick', function() {")
             << QStringLiteral("      map.setZoom(") + zoom + QStringLiteral(");")
             << QStringLiteral("      map.setCenter(latlng);") << QStringLiteral("    });") << QString()
             << QStringLiteral("}") << QStringLiteral("</script>");
    }
    // The element's id must match the one initMap looks up. Its size is fixed in pixels and the
    // body has no left or top margin, so the map area is W by H from the page's corner.
    page << QStringLiteral("<style>.infomsg {  display:none;}</style>") << QStringLiteral("</head>")
         << QStringLiteral("<body leftmargin=\"0\" topmargin=\"0\" >")
         << QStringLiteral("<div id=\"map_canvas\" style=\"width: %1px; height: %2px\"></div>")
                .arg(Values.W)
                .arg(Values.H)
         << QStringLiteral("</body>") << QStringLiteral("</html>");
    return page;
}
