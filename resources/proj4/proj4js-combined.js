/*
 * Veldmark's coordinate helper for its plot check page: the small part of the Proj4js interface
 * the page calls (Proj4js.Proj, Proj4js.Point, Proj4js.transform, Proj4js.defs) for geographic
 * coordinates and the spherical Mercator of web maps. Only "+proj=longlat" and "+proj=merc" on a
 * sphere of radius +a (+k, +x_0, +y_0, +lon_0 honoured) are known; any other definition throws.
 */
var Proj4js = (function () {
  var D2R = Math.PI / 180;
  var defs = {
    "WGS84": "+title=long/lat:WGS84 +proj=longlat +ellps=WGS84 +datum=WGS84 +units=degrees"
  };

  function parse(text) {
    var params = {};
    String(text).split("+").forEach(function (part) {
      part = part.replace(/^\s+|\s+$/g, "");
      if (!part) return;
      var eq = part.indexOf("=");
      if (eq < 0) params[part] = true;
      else params[part.substring(0, eq)] = part.substring(eq + 1);
    });
    return params;
  }

  function number(value, fallback) {
    var n = parseFloat(value);
    return isFinite(n) ? n : fallback;
  }

  function Proj(name) {
    var text = defs[name];
    if (text === undefined) throw new Error("Unknown projection: " + name);
    var p = parse(text);
    this.srsCode = name;
    this.projName = p.proj;
    if (p.proj === "merc") {
      this.a = number(p.a, 6378137);
      this.k0 = number(p.k, 1);
      this.x0 = number(p.x_0, 0);
      this.y0 = number(p.y_0, 0);
      this.long0 = number(p.lon_0, 0) * D2R;
    } else if (p.proj !== "longlat") {
      throw new Error("Unsupported projection: " + p.proj);
    }
  }

  function Point(x, y) {
    this.x = x;
    this.y = y;
  }

  // Degrees of longitude and latitude to the projection's metres, and back.
  function forward(proj, pt) {
    if (proj.projName === "longlat") return;
    var lon = pt.x * D2R, lat = pt.y * D2R;
    pt.x = proj.x0 + proj.a * proj.k0 * (lon - proj.long0);
    pt.y = proj.y0 + proj.a * proj.k0 * Math.log(Math.tan(Math.PI / 4 + lat / 2));
  }

  function inverse(proj, pt) {
    if (proj.projName === "longlat") return;
    var x = (pt.x - proj.x0) / (proj.a * proj.k0), y = (pt.y - proj.y0) / (proj.a * proj.k0);
    pt.x = (x + proj.long0) / D2R;
    pt.y = (2 * Math.atan(Math.exp(y)) - Math.PI / 2) / D2R;
  }

  function transform(source, dest, point) {
    inverse(source, point);
    forward(dest, point);
    return point;
  }

  return { defs: defs, Proj: Proj, Point: Point, transform: transform };
})();
