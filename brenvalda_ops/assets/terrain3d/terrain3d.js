// The 3D terrain page: base map over terrain, the program's layers, lines in the air, helipads
// and helicopters; the program drives it through the window functions below and hears from
// it through the host channel.
(function () {
  'use strict';
  var START = window.__terrain3dStart || {};
  var EXAG = 1.3;
  var EARTH = 40075016.686;
  var L = {};

  function clamp(v, a, b) { return Math.min(b, Math.max(a, v)); }
  function num(v) { return typeof v === 'number' && isFinite(v) ? v : null; }
  function emptyCollection() { return { type: 'FeatureCollection', features: [] }; }
  function features(fc) { return fc && Array.isArray(fc.features) ? fc.features : []; }
  function geomType(f) { return f && f.geometry ? f.geometry.type : null; }
  function coords(f) { return f && f.geometry && Array.isArray(f.geometry.coordinates) ? f.geometry.coordinates : []; }
  function prop(f, k) { return f && f.properties ? f.properties[k] : undefined; }
  L.clamp = clamp;

  // --- the host channel
  var send = window.brenvaldaHostSend;
  window.terrain3dSend = send;

  // --- input rules
  L.wheelStep = function (deltaY, deltaMode) {
    var f = deltaMode === 1 ? 0.05 : deltaMode === 2 ? 1 : 0.0022;
    return clamp(-deltaY * f, -1.5, 1.5);
  };
  L.pinchWheelStep = function (deltaY) { return clamp(-deltaY * 0.03, -1, 1); };
  L.maxPitchFor = function (zoom, flat) {
    if (flat) return 0;
    if (zoom < 6) return 40;
    if (zoom < 8) return 52;
    if (zoom < 10) return 62;
    if (zoom < 12) return 72;
    return 80;
  };
  L.isMiddleClick = function (movedPixels, millis) { return movedPixels < 5 && millis < 600; };
  L.cameraZoom = function (z) { return clamp(z, 2, 22); };

  // --- colours
  L.rgba = function (hex, alpha) {
    var h = typeof hex === 'string' && /^#[0-9a-fA-F]{6}$/.test(hex) ? hex : '#38d6f5';
    return [parseInt(h.substr(1, 2), 16) / 255, parseInt(h.substr(3, 2), 16) / 255, parseInt(h.substr(5, 2), 16) / 255, alpha];
  };
  L.speedRgba = function (kt) {
    var t = clamp((kt - 20) / 100, 0, 1), a, b, u;
    var red = [255, 77, 77], amber = [255, 210, 74], green = [124, 247, 166];
    if (t < 0.5) { a = red; b = amber; u = t / 0.5; } else { a = amber; b = green; u = (t - 0.5) / 0.5; }
    return [0, 1, 2].map(function (k) { return (a[k] + (b[k] - a[k]) * u) / 255; }).concat([0.95]);
  };

  // --- positions
  L.mercator = function (lon, lat, alt) {
    var y = (180 - (180 / Math.PI) * Math.log(Math.tan(Math.PI / 4 + lat * Math.PI / 360))) / 360;
    return [(180 + lon) / 360, y, (alt || 0) / (EARTH * Math.cos(lat * Math.PI / 180))];
  };
  // A column-major 4×4 matrix moved by (x, y, z), in double precision.
  L.translate = function (m, x, y, z) {
    var out = Array.prototype.slice.call(m);
    for (var r = 0; r < 4; ++r) out[12 + r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
    return out;
  };
  // The camera's lift over the terrain is missing from a custom layer's matrix.
  L.lifted = function (m, lift, centreLat) {
    if (!lift) return Array.prototype.slice.call(m);
    return L.translate(m, 0, 0, -lift / (EARTH * Math.cos(centreLat * Math.PI / 180)));
  };

  // --- lines in the air
  var GREEN = '#7CF7A6', ORANGE = '#FF9F43';
  L.airPaths = function (kml, proc) {
    var paths = [], fans = [];
    features(kml).forEach(function (f) {
      var alt = num(prop(f, 'altM'));
      if (geomType(f) !== 'LineString' || !(alt > 0)) return;
      paths.push({ points: coords(f).map(function (c) { return [c[0], c[1], alt]; }), color: L.rgba(prop(f, 'color'), 0.95), fade: false, missed: false });
    });
    features(proc).forEach(function (f) {
      if (prop(f, 'kind') !== 'procedureFunnel' || geomType(f) !== 'LineString') return;
      var c = coords(f);
      if (c.length < 3) return;
      fans.push(c);
      var point = function (p) { return [p[0], p[1], num(p[2]) || 0]; };
      paths.push({ points: c.slice(1).map(point), color: L.rgba(GREEN, 0.6), fade: false, missed: false });
      var step = Math.max(1, Math.floor((c.length - 1) / 4));
      for (var i = 1; i < c.length; i += step)
        paths.push({ points: [point(c[0]), point(c[i])], color: L.rgba(GREEN, 0.35), fade: false, missed: false });
    });
    var groups = [], byId = {};
    features(proc).forEach(function (f) {
      if (prop(f, 'kind') !== 'procedureLeg' || !prop(f, 'curtain') || geomType(f) !== 'LineString') return;
      var c = coords(f);
      if (c.length < 2) return;
      var id = String(prop(f, 'procedureId'));
      if (!byId[id]) { byId[id] = { paths: [], current: null }; groups.push(byId[id]); }
      var g = byId[id], missed = !!prop(f, 'missed');
      var colour = L.rgba(missed ? ORANGE : GREEN, 0.95);
      var fromKt = num(prop(f, 'fromKt')), toKt = num(prop(f, 'toKt'));
      var startColour = missed || fromKt === null ? colour : L.speedRgba(fromKt);
      var endColour = missed || toKt === null ? colour : L.speedRgba(toKt);
      var from = [c[0][0], c[0][1], num(prop(f, 'fromAltM')) || 0], to = [c[1][0], c[1][1], num(prop(f, 'toAltM')) || 0];
      var cur = g.current;
      if (cur && cur.missed === missed) {
        var last = cur.points[cur.points.length - 1];
        if (Math.abs(from[0] - last[0]) <= 1.0000001e-6 && Math.abs(from[1] - last[1]) <= 1.0000001e-6) {
          cur.points.push(to);
          cur.colors.push(endColour);
          return;
        }
      }
      g.current = { points: [from, to], colors: [startColour, endColour], color: colour, missed: missed, fade: true };
      g.paths.push(g.current);
    });
    groups.forEach(function (g) { paths = paths.concat(g.paths); });
    return { paths: paths, fans: fans };
  };

  // Sideways direction at every point of a path of Mercator points.
  L.sideways = function (m) {
    var seg = [];
    for (var k = 0; k + 1 < m.length; ++k) {
      var dx = m[k + 1][0] - m[k][0], dy = m[k + 1][1] - m[k][1], len = Math.hypot(dx, dy);
      seg.push(len < 4e-9 ? null : [-dy / len, dx / len]);
    }
    for (k = 0; k < seg.length; ++k) {
      if (seg[k]) continue;
      var found = null;
      for (var b = k - 1; b >= 0 && !found; --b) if (seg[b]) found = seg[b];
      for (var a = k + 1; a < seg.length && !found; ++a) if (seg[a] && !seg[a].filled) found = seg[a];
      seg[k] = found ? [found[0], found[1]] : [1, 0];
      seg[k].filled = true;
    }
    return m.map(function (p, i) {
      var before = i > 0 ? seg[i - 1] : null, after = i < seg.length ? seg[i] : null;
      var sx = (before ? before[0] : 0) + (after ? after[0] : 0), sy = (before ? before[1] : 0) + (after ? after[1] : 0);
      var len = Math.hypot(sx, sy);
      if (len < 1e-6) { var d = after || before; return [d[0], d[1]]; }
      return [sx / len, sy / len];
    });
  };

  var CORNERS = [[-1, 0], [0, 1], [1, 0], [0, -1]];
  L.buildAir = function (air) {
    var out = [], paths = air.paths, origin = [0, 0, 0];
    if (paths.length && paths[0].points.length) {
      var p0 = paths[0].points[0];
      origin = L.mercator(p0[0], p0[1], (num(p0[2]) || 0) * EXAG);
    }
    function vertex(pos, side, corner, colour) {
      out.push(pos[0] - origin[0], pos[1] - origin[1], pos[2] - origin[2], side[0], side[1], corner[0], corner[1], colour[0], colour[1], colour[2], colour[3]);
    }
    paths.forEach(function (path) {
      if (path.points.length < 2) return;
      var m = path.points.map(function (p) { return L.mercator(p[0], p[1], (num(p[2]) || 0) * EXAG); });
      var side = L.sideways(m);
      var along = [0], total = 0;
      for (var k = 1; k < m.length; ++k) { total += Math.hypot(m[k][0] - m[k - 1][0], m[k][1] - m[k - 1][1]); along.push(total); }
      var whole = total || 1;
      var colours = m.map(function (p, i) {
        var c = (path.colors ? path.colors[i] : path.color).slice();
        if (path.fade) c[3] *= 0.06 + 0.94 * Math.min(1, along[i] / (0.33 * whole));
        return c;
      });
      for (k = 0; k + 1 < m.length; ++k)
        for (var e = 0; e < 4; ++e) {
          var e1 = (e + 1) % 4;
          vertex(m[k], side[k], CORNERS[e], colours[k]);
          vertex(m[k], side[k], CORNERS[e1], colours[k]);
          vertex(m[k + 1], side[k + 1], CORNERS[e], colours[k + 1]);
          vertex(m[k], side[k], CORNERS[e1], colours[k]);
          vertex(m[k + 1], side[k + 1], CORNERS[e1], colours[k + 1]);
          vertex(m[k + 1], side[k + 1], CORNERS[e], colours[k + 1]);
        }
    });
    var fanColour = L.rgba(GREEN, 0.16);
    air.fans.forEach(function (c) {
      var m = c.map(function (p) { return L.mercator(p[0], p[1], (num(p[2]) || 0) * EXAG); });
      for (var i = 1; i + 1 < m.length; ++i) {
        vertex(m[0], [0, 0], [0, 0], fanColour);
        vertex(m[i], [0, 0], [0, 0], fanColour);
        vertex(m[i + 1], [0, 0], [0, 0], fanColour);
      }
    });
    return { origin: origin, data: new Float32Array(out), count: out.length / 11 };
  };

  L.procFixes = function (proc) {
    var out = [];
    features(proc).forEach(function (f) {
      var alt = num(prop(f, 'altM'));
      if (prop(f, 'kind') !== 'procedureFix' || geomType(f) !== 'Point' || !(alt > 0)) return;
      var c = coords(f), pid = prop(f, 'procedureId');
      out.push({ at: L.mercator(c[0], c[1], alt * EXAG), label: String(prop(f, 'label') || ''), missed: !!prop(f, 'missed'),
                 procedureId: pid === undefined || pid === null ? '' : String(pid) });
    });
    return out;
  };
  // Screen places of the fixes in view, at most 400.
  L.placeFixes = function (fixes, m, width, height) {
    var out = [];
    for (var i = 0; i < fixes.length && out.length < 400; ++i) {
      var p = fixes[i].at;
      var cx = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12], cy = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
      var cw = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
      if (!(cw > 0)) continue;
      var x = cx / cw, y = cy / cw;
      if (x < -1.1 || x > 1.1 || y < -1.1 || y > 1.1) continue;
      out.push({ fix: fixes[i], left: (x + 1) / 2 * width, top: (1 - y) / 2 * height });
    }
    return out;
  };

  // --- helipads
  L.padPieces = function (pad, groundAt) {
    var lat0 = pad[0], lon0 = pad[1], cosLat = Math.cos(lat0 * Math.PI / 180);
    function ll(x, y) { return [lon0 + x / (111320 * cosLat), lat0 + y / 111320]; }
    function ground(x, y) { var p = ll(x, y); return num(groundAt(p[1], p[0])) || 0; }
    var top = ground(0, 0);
    [5, 10].forEach(function (r) {
      for (var a = 0; a < 24; ++a) top = Math.max(top, ground(r * Math.cos(a * Math.PI / 12), r * Math.sin(a * Math.PI / 12)));
    });
    top += 0.6;
    var out = [];
    function piece(part, colour, lift, ring) {
      var cx = 0, cy = 0;
      ring.forEach(function (p) { cx += p[0]; cy += p[1]; });
      cx /= ring.length; cy /= ring.length;
      var g = ground(cx, cy), base = lift ? top - g : 0, h = lift ? top - g + lift : top - g;
      out.push({ type: 'Feature', properties: { part: part, c: colour, b: Math.max(0, base), h: Math.max(0.3, h) },
                 geometry: { type: 'Polygon', coordinates: [ring.concat([ring[0]]).map(function (p) { return ll(p[0], p[1]); })] } });
    }
    function polar(r, deg) { var a = deg * Math.PI / 180; return [r * Math.sin(a), r * Math.cos(a)]; }
    for (var i = 0; i < 16; ++i)
      piece('slab', '#3a4458', 0, [[0, 0], polar(10, i * 22.5), polar(10.2, (i + 0.5) * 22.5), polar(10, (i + 1) * 22.5)]);
    for (var j = 0; j < 24; ++j)
      piece('mark', '#f4f6fa', 0.15, [polar(8.2, j * 15), polar(9.2, j * 15), polar(9.2, (j + 0.8) * 15), polar(8.2, (j + 0.8) * 15)]);
    [[-3.4, -2.2, -4.2, 4.2], [2.2, 3.4, -4.2, 4.2], [-2.2, 2.2, -0.6, 0.6]].forEach(function (r) {
      piece('mark', '#f4f6fa', 0.15, [[r[0], r[2]], [r[1], r[2]], [r[1], r[3]], [r[0], r[3]]]);
    });
    return out;
  };
  L.padData = function (pads, zoom, bounds, groundAt) {
    if (zoom < 12) return [];
    var out = [];
    (pads || []).forEach(function (p) {
      if (!Array.isArray(p) || num(p[0]) === null || num(p[1]) === null) return;
      if (p[0] < bounds.south - 0.01 || p[0] > bounds.north + 0.01 || p[1] < bounds.west - 0.01 || p[1] > bounds.east + 0.01) return;
      out = out.concat(L.padPieces(p, groundAt));
    });
    return out;
  };
  L.padSignature = function (list) {
    var h = function (f) { return f.properties.h.toFixed(1); };
    var s = String(list.length) + '|' + list.slice(0, 64).map(h).join(',') + '|';
    for (var i = 0; i < list.length; i += 40) s += h(list[i]) + ',';
    return s;
  };

  // --- helicopters
  L.heliNow = function (h, now) {
    var lat = num(h.lat), lon = num(h.lon);
    if (lat === null || lon === null) return null;
    var dt = clamp((now - (num(h.at) || now)) / 1000, 0, 20), kt = num(h.kt) || 0, hdg = (num(h.hdg) || 0) * Math.PI / 180;
    if (!(kt > 20) || !(dt > 0)) return { lat: lat, lon: lon };
    var d = kt * 0.514444 * dt;
    return { lat: lat + d * Math.cos(hdg) / 111320, lon: lon + d * Math.sin(hdg) / (111320 * Math.cos(lat * Math.PI / 180)) };
  };
  L.sizeFactor = function (lengthPixels) { return Math.max(1, 38 / lengthPixels); };
  // The helicopter a double click at (x, y) follows: the nearest drawn one within reach.
  L.pickHeli = function (helis, x, y) {
    var best = null, bestD = Infinity;
    (helis || []).forEach(function (h) {
      var s = h.__screen;
      if (!s) return;
      var d = Math.hypot(s.x - x, s.y - y);
      if (d < Math.max(30, s.r) && d < bestD) { best = h; bestD = d; }
    });
    return best ? String(best.id) : null;
  };

  // Terrarium pixels below sea level become exactly 0 m.
  L.seaLevel = function (data) {
    for (var i = 0; i < data.length; i += 4)
      if (data[i] < 128) { data[i] = 128; data[i + 1] = 0; data[i + 2] = 0; }
    return data;
  };

  window.Terrain3dLogic = L;

  // Body meshes arrive whether or not the map can draw; the map redraws when one is complete.
  window.heliMeshPart = function (type, meta, piece, index, total) { window.HeliModels.meshPart(type, meta, piece, index, total); };
  var onMeshReady = null;
  window.heliMeshDone = function (type) {
    if (window.HeliModels.meshDone(type) && onMeshReady) onMeshReady(type);
  };

  var offline = document.getElementById('offline');
  if (typeof window.maplibregl === 'undefined') {
    if (offline) offline.style.display = 'flex';
    return;
  }
  var ml = window.maplibregl;

  // --- page state
  var state = {
    kml: emptyCollection(), feat: emptyCollection(), proc: null, day: !!START.day, planning: !!START.planning,
    pads: [], helis: [], followId: '', paused: false, flat: false
  };
  var STYLES = { night: 'appfile://styles/dark', day: 'appfile://styles/liberty' };

  function request(url, type) {
    return new Promise(function (resolve, reject) {
      var x = new XMLHttpRequest();
      x.open('GET', url);
      x.responseType = type === 'json' || type === 'string' ? 'text' : 'arraybuffer';
      x.onload = function () {
        if (x.status >= 200 && x.status < 300 || x.status === 0 && x.response) resolve(x.response);
        else reject(Object.assign(new Error(String(x.status)), { status: x.status }));
      };
      x.onerror = function () { reject(Object.assign(new Error('0'), { status: 0 })); };
      x.send();
    });
  }
  function asImage(buffer) { return createImageBitmap(new Blob([buffer])); }
  ml.addProtocol('appfile', function (params) {
    var path = params.url.slice('appfile://'.length);
    return request(location.origin + '/' + path, params.type).then(function (body) {
      if (params.type === 'json') return { data: JSON.parse(body) };
      if (params.type === 'image') return asImage(body).then(function (b) { return { data: b }; });
      return { data: body };
    }, function (e) {
      // A tile the program does not have is an empty tile.
      if (/^tiles\//.test(path) && e.status === 404) return { data: new ArrayBuffer(0) };
      throw e;
    });
  });
  ml.addProtocol('seadem', function (params) {
    var url = params.url.slice('seadem://'.length);
    return request(url, 'arrayBuffer').catch(function (e) { throw new Error('dem ' + e.status); }).then(function (buffer) {
      return createImageBitmap(new Blob([buffer]), { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
    }).then(function (bitmap) {
      var canvas = document.createElement('canvas');
      canvas.width = bitmap.width;
      canvas.height = bitmap.height;
      var ctx = canvas.getContext('2d');
      ctx.drawImage(bitmap, 0, 0);
      var img = ctx.getImageData(0, 0, canvas.width, canvas.height);
      L.seaLevel(img.data);
      ctx.putImageData(img, 0, 0);
      return new Promise(function (resolve) { canvas.toBlob(resolve, 'image/png'); });
    }).then(function (blob) { return blob.arrayBuffer(); }).then(function (png) {
      if (params.type === 'image') return asImage(png).then(function (b) { return { data: b }; });
      return { data: png };
    });
  });

  var map;
  try {
    map = new ml.Map({
      container: 'map', style: state.day ? STYLES.day : STYLES.night, center: [num(START.lon) || 0, num(START.lat) || 0],
      zoom: clamp(num(START.zoom) || 3, 3, 22), pitch: clamp(num(START.pitch) || 0, 0, 85), bearing: num(START.bearing) || 0,
      maxPitch: 80, maxZoom: 22, attributionControl: {}, scrollZoom: false, dragRotate: false, doubleClickZoom: false
    });
  } catch (e) {
    send({ type: 'error', text: String(e && e.message || e) });
    return;
  }
  map.touchZoomRotate.disableRotation();
  map.addControl(new ml.NavigationControl({ visualizePitch: true }), 'top-right');
  window.__terrain3dMap = map;

  // --- picking
  function pick(point) {
    try {
      if (map.getTerrain() && map.transform && map.transform.pointLocation3D) {
        var ll = map.transform.pointLocation3D(new ml.Point(point.x, point.y));
        if (ll && isFinite(ll.lat) && isFinite(ll.lng)) return ll;
      }
    } catch (e) { /* the flat map then */ }
    return map.unproject([point.x, point.y]);
  }
  function groundAt(lngLat) {
    if (!map.getTerrain()) return null;
    var g = map.queryTerrainElevation(lngLat);
    return typeof g === 'number' && isFinite(g) ? g / EXAG : null;
  }

  // --- paint rules
  function sized(b) {
    return ['interpolate', ['linear'], ['zoom'], 0, ['*', 0.35, b], 11, ['*', 0.5, b], 14, ['*', 0.8, b], 16, ['*', 1.3, b], 18, ['*', 1.8, b]];
  }
  var GLOW = ['interpolate', ['linear'], ['zoom'], 0, 0, 13, 0.06, 16, 0.2];
  var COLOR = ['coalesce', ['get', 'color'], '#38d6f5'];
  var ROUND = { 'line-cap': 'round', 'line-join': 'round' };
  function labelLayout(field) {
    return { 'text-field': field, 'text-font': ['Noto Sans Regular'], 'text-size': ['interpolate', ['linear'], ['zoom'], 0, 8, 12, 10, 16, 12],
             'text-offset': [0, 1.1], 'text-anchor': 'top' };
  }
  function labelPaint() {
    return state.day ? { 'text-color': '#10213A', 'text-halo-color': '#ffffff', 'text-halo-width': 1.4 }
                     : { 'text-color': '#E6EEF8', 'text-halo-color': '#0A1424', 'text-halo-width': 1.4 };
  }
  var IS_LINE = ['any', ['==', ['geometry-type'], 'LineString'], ['==', ['geometry-type'], 'Polygon']];
  var FLIES = ['>', ['to-number', ['coalesce', ['get', 'altM'], 0]], 0];

  // --- sea waves
  var waveFrame = 0, waveTimer = null;
  function waveImage(frame) {
    var c = document.createElement('canvas');
    c.width = c.height = 128;
    var ctx = c.getContext('2d'), phase = frame * 2 * Math.PI / 12;
    ctx.strokeStyle = state.day ? 'rgba(255,255,255,0.13)' : 'rgba(190,220,255,0.08)';
    ctx.lineWidth = 1.5;
    ctx.lineCap = 'round';
    [[32, 0], [96, Math.PI]].forEach(function (w) {
      for (var s = 0; s < 4; ++s) {
        var x0 = s * 32 + 6;
        ctx.beginPath();
        for (var x = x0; x < x0 + 18; x += 2) {
          var y = w[0] + 5 * Math.sin((x / 128) * 2 * Math.PI + phase + w[1]);
          if (x === x0) ctx.moveTo(x, y); else ctx.lineTo(x, y);
        }
        ctx.stroke();
      }
    });
    var d = ctx.getImageData(0, 0, 128, 128);
    return { width: 128, height: 128, data: new Uint8Array(d.data.buffer) };
  }

  // --- lines in the air
  var air = { built: null, fixes: null, dirty: true };
  var AIR_VS = 'uniform mat4 u_matrix; uniform float u_radius; attribute vec3 a_pos; attribute vec2 a_side; attribute vec2 a_corner;' +
    ' attribute vec4 a_color; varying vec4 v_color; void main() {' +
    ' vec3 p = a_pos + vec3(a_side * a_corner.x, a_corner.y) * u_radius; gl_Position = u_matrix * vec4(p, 1.0); v_color = a_color; }';
  var AIR_FS = 'precision mediump float; varying vec4 v_color; void main() { gl_FragColor = vec4(v_color.rgb * v_color.a, v_color.a); }';
  function rebuildAir() {
    air.built = L.buildAir(L.airPaths(state.kml, state.proc));
    air.fixes = null;
    air.dirty = true;
    if (map) map.triggerRepaint();
  }
  function centreLift() {
    var t = map.transform;
    return t && typeof t.elevation === 'number' ? t.elevation : 0;
  }
  var airLayer = {
    id: 'air-lines', type: 'custom', renderingMode: '3d',
    onAdd: function (m, gl) {
      this.program = window.HeliModels.compile(gl, AIR_VS, AIR_FS, '__airError');
      this.buffer = gl.createBuffer();
      air.dirty = true;
    },
    render: function (gl, matrix) {
      var m = L.lifted(matrix, centreLift(), map.getCenter().lat);
      updateFixes(m);
      if (!this.program || !air.built || !air.built.count) return;
      gl.bindBuffer(gl.ARRAY_BUFFER, this.buffer);
      if (air.dirty) { gl.bufferData(gl.ARRAY_BUFFER, air.built.data, gl.STATIC_DRAW); air.dirty = false; }
      var o = air.built.origin, placed = L.translate(m, o[0], o[1], o[2]);
      gl.useProgram(this.program);
      gl.uniformMatrix4fv(gl.getUniformLocation(this.program, 'u_matrix'), false, new Float32Array(placed));
      gl.uniform1f(gl.getUniformLocation(this.program, 'u_radius'), 2.4 / (512 * Math.pow(2, map.getZoom())));
      var p = this.program;
      [['a_pos', 3, 0], ['a_side', 2, 12], ['a_corner', 2, 20], ['a_color', 4, 28]].forEach(function (a) {
        var loc = gl.getAttribLocation(p, a[0]);
        if (loc < 0) return;
        gl.enableVertexAttribArray(loc);
        gl.vertexAttribPointer(loc, a[1], gl.FLOAT, false, 44, a[2]);
      });
      gl.disable(gl.CULL_FACE);
      gl.enable(gl.DEPTH_TEST);
      gl.enable(gl.BLEND);
      gl.blendFunc(gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
      gl.drawArrays(gl.TRIANGLES, 0, air.built.count);
    }
  };

  // Fix labels: a pool of page elements over the map.
  var fixBox = document.getElementById('fixes'), fixPool = [];
  function updateFixes(m) {
    if (!air.fixes) air.fixes = L.procFixes(state.proc);
    var canvas = map.getCanvas(), placed = L.placeFixes(air.fixes, m, canvas.clientWidth, canvas.clientHeight);
    placed.forEach(function (p, i) {
      var el = fixPool[i];
      if (!el) {
        el = document.createElement('div');
        el.className = 'fix';
        el.innerHTML = '<span class="dot"></span><span class="text"></span>';
        fixBox.appendChild(el);
        fixPool.push(el);
      }
      if (el.__fix !== p.fix || el.__label !== p.fix.label) {
        el.__fix = p.fix;
        el.__label = p.fix.label;
        el.lastChild.textContent = p.fix.label;
        el.className = p.fix.missed ? 'fix missed' : 'fix';
        el.dataset.pid = p.fix.procedureId;
      }
      el.style.display = '';
      el.style.transform = 'translate(' + p.left.toFixed(1) + 'px,' + p.top.toFixed(1) + 'px)';
    });
    for (var i = placed.length; i < fixPool.length; ++i) fixPool[i].style.display = 'none';
  }
  fixBox.addEventListener('click', function (e) {
    var el = e.target.closest ? e.target.closest('.fix') : null;
    if (!el || !el.dataset.pid || state.planning) return;
    var c = map.getCenter();
    send({ type: 'tap', kind: 'procedure', id: el.dataset.pid, lat: c.lat, lon: c.lng });
  });

  // --- helicopters
  var HELI = window.HeliModels;
  var heliLayer = {
    id: 'heli-models', type: 'custom', renderingMode: '3d', models: {}, timer: null,
    onAdd: function (m, gl) {
      this.program = HELI.compile(gl, HELI.vertexShader, HELI.fragmentShader, '__heliError');
      this.models = {};
    },
    render: function (gl, matrix) {
      if (!this.program || !state.helis.length || state.paused) return;
      var self = this, m = L.lifted(matrix, centreLift(), map.getCenter().lat);
      gl.enable(gl.DEPTH_TEST);
      gl.disable(gl.BLEND);
      gl.disable(gl.CULL_FACE);
      var perPixel = 1 / (512 * Math.pow(2, map.getZoom())), now = Date.now(), t = performance.now() / 1000;
      var canvas = map.getCanvas(), W = canvas.clientWidth, H = canvas.clientHeight;
      state.helis.forEach(function (h) {
        var pos = L.heliNow(h, now);
        if (!pos) return;
        var alt = num(h.altM) !== null ? h.altM * EXAG : (map.getTerrain() ? map.queryTerrainElevation([pos.lon, pos.lat]) || 0 : 0);
        var at = L.mercator(pos.lon, pos.lat, alt), metre = 1 / (EARTH * Math.cos(pos.lat * Math.PI / 180));
        var key = HELI.typeKey(h.model);
        var model = self.models[key] || (self.models[key] = HELI.build(key, true));
        var lengthPx = model.spec.length * metre / perPixel, factor = L.sizeFactor(lengthPx);
        var cw = m[3] * at[0] + m[7] * at[1] + m[11] * at[2] + m[15];
        if (cw > 0) {
          var cx = (m[0] * at[0] + m[4] * at[1] + m[8] * at[2] + m[12]) / cw, cy = (m[1] * at[0] + m[5] * at[1] + m[9] * at[2] + m[13]) / cw;
          h.__screen = { x: (cx + 1) / 2 * W, y: (1 - cy) / 2 * H, r: Math.max(20, lengthPx * factor / 2) };
        } else h.__screen = null;
        h.__drawn = pos;
        var hdg = (num(h.hdg) || 0) * Math.PI / 180;
        HELI.draw(gl, self.program, model, L.translate(m, at[0], at[1], at[2]), [Math.sin(hdg), Math.cos(hdg)], metre * factor,
                  h.duty ? 0.28 : 0, t);
      });
      if (!this.timer) this.timer = setTimeout(function () { self.timer = null; if (!state.paused) map.triggerRepaint(); }, 33);
    }
  };
  var followEasing = false;
  function followHeli(id) {
    id = id ? String(id) : '';
    state.followId = id;
    send({ type: 'follow', id: id });
    if (!id) return;
    var h = state.helis.find(function (x) { return String(x.id) === id; });
    if (!h) return;
    var p = h.__drawn || { lat: h.lat, lon: h.lon };
    followEasing = true;
    map.easeTo({ center: [p.lon, p.lat], zoom: Math.max(map.getZoom(), 14.5), duration: 900 });
    setTimeout(function () { followEasing = false; }, 920);
  }
  (function followFrame() {
    if (state.followId && !followEasing && !map.isEasing()) {
      var h = state.helis.find(function (x) { return String(x.id) === state.followId; });
      if (h && h.__drawn) map.jumpTo({ center: [h.__drawn.lon, h.__drawn.lat] });
    }
    requestAnimationFrame(followFrame);
  })();

  // --- helipads
  var padSig = null;
  function refreshPads() {
    var src = map.getSource('pads');
    if (!src) return;
    if (!state.pads.length) { if (padSig !== '') { src.setData(emptyCollection()); padSig = ''; } return; }
    var b = map.getBounds();
    var list = L.padData(state.pads, map.getZoom(), { south: b.getSouth(), north: b.getNorth(), west: b.getWest(), east: b.getEast() },
                         function (lat, lon) { return map.getTerrain() ? map.queryTerrainElevation([lon, lat]) : 0; });
    var sig = L.padSignature(list);
    if (sig === padSig) return;
    padSig = sig;
    src.setData({ type: 'FeatureCollection', features: list });
  }
  map.on('idle', refreshPads);

  // --- style load
  var bound = false;
  function hasVector() {
    var s = map.getStyle();
    return Object.keys(s.sources || {}).filter(function (k) { return s.sources[k].type === 'vector'; })[0] || null;
  }
  function onStyle() {
    if (map.getSource('dem')) return;
    var day = state.day;
    map.addSource('dem', { type: 'raster-dem', tiles: ['seadem://' + location.origin + '/elevation-tiles-prod/terrarium/{z}/{x}/{y}.png'],
                           encoding: 'terrarium', tileSize: 256, maxzoom: 15 });
    map.setTerrain({ source: 'dem', exaggeration: EXAG });
    var vector = hasVector(), layers = map.getStyle().layers || [];
    if (vector && !layers.some(function (l) { return l.type === 'fill-extrusion'; })) {
      try {
        map.addLayer({ id: 'buildings-3d', type: 'fill-extrusion', source: vector, 'source-layer': 'building', minzoom: 14,
                       paint: { 'fill-extrusion-color': day ? '#d9d3c5' : '#1d3d60', 'fill-extrusion-height': ['coalesce', ['get', 'render_height'], 8],
                                'fill-extrusion-base': ['coalesce', ['get', 'render_min_height'], 0], 'fill-extrusion-opacity': 0.88 } });
      } catch (e) { /* the style has no buildings */ }
    }
    map.addLayer({ id: 'shade', type: 'hillshade', source: 'dem', paint: day
      ? { 'hillshade-exaggeration': 0.45, 'hillshade-shadow-color': '#5b6b7a', 'hillshade-highlight-color': '#ffffff', 'hillshade-accent-color': '#8a7f6a' }
      : { 'hillshade-exaggeration': 0.5, 'hillshade-shadow-color': '#02060d', 'hillshade-highlight-color': '#1d3a5c', 'hillshade-accent-color': '#0a1424' } });
    layers.forEach(function (l) {
      if (l.type === 'fill' && l['source-layer'] === 'water') {
        map.setPaintProperty(l.id, 'fill-color', day ? '#3f86be' : '#0c3563');
        map.setPaintProperty(l.id, 'fill-opacity', 1);
      }
    });
    if (vector) {
      for (var f = 0; f < 12; ++f) {
        if (map.hasImage('wave' + f)) map.removeImage('wave' + f);
        map.addImage('wave' + f, waveImage(f));
      }
      map.addLayer({ id: 'sea-waves', type: 'fill', source: vector, 'source-layer': 'water', filter: ['==', ['get', 'class'], 'ocean'],
                     paint: { 'fill-pattern': 'wave0', 'fill-opacity': 0.8 } });
      if (!waveTimer) waveTimer = setInterval(function () {
        if (document.hidden || !map.getLayer('sea-waves') || map.getZoom() > 14) return;
        waveFrame = (waveFrame + 1) % 12;
        map.setPaintProperty('sea-waves', 'fill-pattern', 'wave' + waveFrame);
      }, 700);
    }
    map.addSource('kml', { type: 'geojson', data: state.kml });
    map.addLayer({ id: 'kml-fill', type: 'fill', source: 'kml', filter: ['==', ['geometry-type'], 'Polygon'],
                   paint: { 'fill-color': ['coalesce', ['get', 'fill'], COLOR], 'fill-opacity': ['coalesce', ['get', 'fillOpacity'], 0.25] } });
    map.addLayer({ id: 'kml-glow', type: 'line', source: 'kml', filter: ['all', IS_LINE, ['!', FLIES]], layout: ROUND,
                   paint: { 'line-color': COLOR, 'line-width': 9, 'line-opacity': 0.25, 'line-blur': 6 } });
    map.addLayer({ id: 'kml-line', type: 'line', source: 'kml', filter: ['all', IS_LINE, ['!', FLIES]], layout: ROUND,
                   paint: { 'line-color': COLOR, 'line-width': ['coalesce', ['get', 'width'], 2] } });
    map.addLayer({ id: 'kml-pt-glow', type: 'circle', source: 'kml', filter: ['==', ['geometry-type'], 'Point'],
                   paint: { 'circle-color': COLOR, 'circle-radius': sized(11), 'circle-opacity': GLOW } });
    map.addLayer({ id: 'kml-pt', type: 'circle', source: 'kml', filter: ['==', ['geometry-type'], 'Point'],
                   paint: { 'circle-color': COLOR, 'circle-radius': sized(4.5), 'circle-stroke-color': '#ffffff', 'circle-stroke-opacity': 0.8,
                            'circle-stroke-width': ['interpolate', ['linear'], ['zoom'], 0, 0.5, 15, 1.2] } });
    map.addLayer({ id: 'kml-ground', type: 'line', source: 'kml', filter: ['all', ['==', ['geometry-type'], 'LineString'], FLIES],
                   paint: { 'line-color': COLOR, 'line-opacity': 0.3, 'line-width': 1.2 } });
    if (!map.getLayer('air-lines')) map.addLayer(airLayer);
    if (!map.getLayer('heli-models')) map.addLayer(heliLayer);
    rebuildAir();
    map.addLayer({ id: 'kml-label', type: 'symbol', source: 'kml', minzoom: 11, filter: ['==', ['geometry-type'], 'Point'],
                   layout: labelLayout(['get', 'name']), paint: labelPaint() });
    map.addSource('feat', { type: 'geojson', data: state.feat });
    var LINES = ['==', ['geometry-type'], 'LineString'], R = ['coalesce', ['get', 'r'], 6];
    map.addLayer({ id: 'feat-glow', type: 'line', source: 'feat', filter: LINES, layout: ROUND,
                   paint: { 'line-color': COLOR, 'line-width': 8, 'line-opacity': 0.2, 'line-blur': 5 } });
    map.addLayer({ id: 'feat-line', type: 'line', source: 'feat', filter: ['all', LINES, ['!', ['has', 'dash']]], layout: ROUND,
                   paint: { 'line-color': COLOR, 'line-width': ['coalesce', ['get', 'width'], 2.5] } });
    map.addLayer({ id: 'feat-dash', type: 'line', source: 'feat', filter: ['all', LINES, ['has', 'dash']],
                   paint: { 'line-color': COLOR, 'line-width': ['coalesce', ['get', 'width'], 2.5], 'line-dasharray': [2, 1.6] } });
    var POINTS = ['==', ['geometry-type'], 'Point'];
    map.addLayer({ id: 'feat-pt-glow', type: 'circle', source: 'feat', filter: POINTS,
                   paint: { 'circle-color': COLOR, 'circle-radius': sized(['+', R, 4]), 'circle-opacity': GLOW } });
    map.addLayer({ id: 'feat-pt', type: 'circle', source: 'feat', filter: POINTS,
                   paint: { 'circle-color': COLOR, 'circle-radius': sized(R), 'circle-stroke-color': ['coalesce', ['get', 'ring'], '#ffffff'],
                            'circle-stroke-opacity': 0.85, 'circle-stroke-width': ['interpolate', ['linear'], ['zoom'], 0, 0.5, 15, 1.4] } });
    map.addLayer({ id: 'feat-label', type: 'symbol', source: 'feat', minzoom: 9, filter: ['all', POINTS, ['has', 'label']],
                   layout: labelLayout(['get', 'label']), paint: labelPaint() });
    map.addSource('proc', { type: 'geojson', data: state.proc || emptyCollection() });
    var KIND = function (k) { return ['==', ['get', 'kind'], k]; };
    map.addLayer({ id: 'proc-sector', type: 'fill', source: 'proc', filter: KIND('procedureSector'),
                   paint: { 'fill-color': GREEN, 'fill-opacity': 0.2, 'fill-outline-color': GREEN } });
    map.addLayer({ id: 'proc-line', type: 'line', source: 'proc',
                   filter: ['all', KIND('procedureLeg'), ['!', ['to-boolean', ['get', 'curtain']]], ['!', ['to-boolean', ['get', 'missed']]]],
                   paint: { 'line-color': GREEN, 'line-width': 2.5 } });
    map.addLayer({ id: 'proc-missed', type: 'line', source: 'proc',
                   filter: ['all', KIND('procedureLeg'), ['to-boolean', ['get', 'missed']], ['!', ['to-boolean', ['get', 'curtain']]]],
                   paint: { 'line-color': ORANGE, 'line-width': 2.5, 'line-dasharray': [2, 1.6] } });
    map.addSource('pads', { type: 'geojson', data: emptyCollection() });
    padSig = null;
    ['slab', 'mark'].forEach(function (part) {
      map.addLayer({ id: 'pad-' + part, type: 'fill-extrusion', source: 'pads', minzoom: 12, filter: ['==', ['get', 'part'], part],
                     paint: { 'fill-extrusion-color': ['get', 'c'], 'fill-extrusion-height': ['get', 'h'], 'fill-extrusion-base': ['get', 'b'],
                              'fill-extrusion-opacity': 1, 'fill-extrusion-vertical-gradient': false } });
    });
    refreshPads();
    map.addLayer({ id: 'feat-building', type: 'fill-extrusion', source: 'feat', minzoom: 11, filter: KIND('base-building'),
                   paint: { 'fill-extrusion-color': COLOR, 'fill-extrusion-height': ['coalesce', ['get', 'h'], 12], 'fill-extrusion-base': 0,
                            'fill-extrusion-opacity': 0.88 } });
    if (!bound) {
      bound = true;
      ['proc-line', 'proc-missed'].forEach(function (id) {
        map.on('click', id, function (e) {
          if (state.planning || !e.features || !e.features.length) return;
          send({ type: 'tap', kind: 'procedure', id: String(e.features[0].properties.procedureId), lat: e.lngLat.lat, lon: e.lngLat.lng });
        });
      });
      map.on('click', 'feat-building', function (e) {
        if (state.planning || !e.features || !e.features.length) return;
        send({ type: 'tap', kind: 'base-building', id: String(e.features[0].properties.id), lat: e.lngLat.lat, lon: e.lngLat.lng });
      });
      map.on('mouseenter', 'feat-building', function () { map.getCanvas().style.cursor = 'pointer'; });
      map.on('mouseleave', 'feat-building', function () { map.getCanvas().style.cursor = state.planning ? 'crosshair' : ''; });
    }
    applyPitchLimit();
    send({ type: 'ready' });
  }
  map.on('style.load', onStyle);

  // --- clicks
  map.on('click', function (e) {
    var p = e.point;
    if (state.planning) {
      var at = pick(p);
      send({ type: 'planTap', lat: at.lat, lon: at.lng });
      return;
    }
    var hits = map.getLayer('feat-pt') ? map.queryRenderedFeatures([[p.x - 12, p.y - 12], [p.x + 12, p.y + 12]], { layers: ['feat-pt'] }) : [];
    var hit = hits.find(function (f) { return f.properties && f.properties.id !== undefined && f.properties.id !== null; });
    if (hit) send({ type: 'tap', kind: String(hit.properties.kind || ''), id: String(hit.properties.id), lat: e.lngLat.lat, lon: e.lngLat.lng });
    else send({ type: 'blank' });
  });
  function popupText(title, lines) {
    var box = document.createElement('div');
    var b = document.createElement('b');
    b.textContent = title;
    box.appendChild(b);
    lines.forEach(function (l) {
      var d = document.createElement('div');
      if (l.bold) { var t = document.createElement('b'); t.textContent = l.text; d.appendChild(t); } else d.textContent = l.text;
      box.appendChild(d);
    });
    return box;
  }
  ['kml-fill', 'kml-line', 'kml-pt'].forEach(function (id) {
    map.on('click', id, function (e) {
      var f = e.features && e.features[0];
      if (!f) return;
      var desc = f.properties.desc ? [{ text: String(f.properties.desc) }] : [];
      new ml.Popup({ maxWidth: '260px', className: 'dark-card' }).setLngLat(e.lngLat).setDOMContent(popupText(String(f.properties.name || 'Place'), desc)).addTo(map);
    });
    map.on('mouseenter', id, function () { map.getCanvas().style.cursor = 'pointer'; });
    map.on('mouseleave', id, function () { map.getCanvas().style.cursor = state.planning ? 'crosshair' : ''; });
  });

  // "here" and "what"; outside the program a popup tells what is there.
  function herePopup(type, point) {
    var at = pick(point), ground = groundAt(at);
    if (send({ type: type, lat: at.lat, lon: at.lng, x: point.x, y: point.y, ground: ground })) return;
    var lines = [];
    if (ground !== null) lines.push({ text: 'Ground ' + Math.round(ground) + ' m (' + Math.round(ground * 3.28084) + ' ft)' });
    var box = [[point.x - 8, point.y - 8], [point.x + 8, point.y + 8]], seen = {};
    var kmlLayers = ['kml-fill', 'kml-line', 'kml-pt'].filter(function (l) { return map.getLayer(l); });
    map.queryRenderedFeatures(box, { layers: kmlLayers }).forEach(function (f) {
      var name = String(f.properties.name || 'KML');
      if (seen[name]) return;
      seen[name] = true;
      lines.push({ text: name, bold: true });
      if (f.properties.desc) lines.push({ text: String(f.properties.desc) });
    });
    var others = [];
    map.queryRenderedFeatures(box).forEach(function (f) {
      if (f.source === 'kml' || others.length >= 5) return;
      var name = f.properties && (f.properties['name:latin'] || f.properties.name);
      if (name && others.indexOf(String(name)) < 0) others.push(String(name));
    });
    if (others.length) lines.push({ text: others.join(', ') });
    new ml.Popup({ maxWidth: '280px', closeButton: true, className: 'dark-card' }).setLngLat(at)
      .setDOMContent(popupText(at.lat.toFixed(5) + ', ' + at.lng.toFixed(5), lines)).addTo(map);
  }

  // --- mouse and touchpad
  var container = map.getCanvasContainer(), lastCursor = null, lastMove = null;
  function pointOf(e) {
    var r = map.getCanvas().getBoundingClientRect();
    return { x: e.clientX - r.left, y: e.clientY - r.top };
  }
  function middle() { var c = map.getCanvas(); return { x: c.clientWidth / 2, y: c.clientHeight / 2 }; }
  ['mousemove', 'pointermove', 'mouseenter', 'mousedown'].forEach(function (t) {
    container.addEventListener(t, function (e) {
      lastCursor = pointOf(e);
      if (t === 'mousemove') lastMove = lastCursor;
    }, true);
  });
  container.addEventListener('wheel', function (e) {
    e.preventDefault();
    e.stopPropagation();
    map.stop();
    if (e.ctrlKey) {
      map.zoomTo(L.cameraZoom(map.getZoom() + L.pinchWheelStep(e.deltaY)), { duration: 0, around: map.unproject(lastCursor || middle()) });
      return;
    }
    var about = lastCursor || (e.clientX || e.clientY ? pointOf(e) : middle());
    map.easeTo({ zoom: L.cameraZoom(map.getZoom() + L.wheelStep(e.deltaY, e.deltaMode)), around: map.unproject([about.x, about.y]),
                 duration: 120, easing: function (t) { return t; } });
  }, { capture: true, passive: false });
  window.pinchZoom = function (dz) {
    map.stop();
    var about = lastCursor || middle();
    map.zoomTo(L.cameraZoom(map.getZoom() + dz), { duration: 0, around: map.unproject([about.x, about.y]) });
  };
  window.touchpadPan = function (dx, dy) {
    map.stop();
    map.panBy([-dx, -dy], { duration: 0 });
  };
  map.on('dragstart', function () {
    map.getCanvas().style.cursor = 'none';
    if (state.followId) followHeli('');
  });
  map.on('dragend', function () { map.getCanvas().style.cursor = state.planning ? 'crosshair' : ''; });
  function applyPitchLimit() { map.setMaxPitch(L.maxPitchFor(map.getZoom(), state.flat)); }
  map.on('zoom', applyPitchLimit);

  var orbit = null;
  container.addEventListener('mousedown', function (e) {
    if (e.button !== 1) return;
    e.preventDefault();
    e.stopPropagation();
    var p = pointOf(e), pivot = pick(p), c = map.getCenter(), w = map.getCanvas().clientWidth;
    var reach = 2 * 156543 * Math.cos(c.lat * Math.PI / 180) / Math.pow(2, map.getZoom()) * w;
    var dn = (pivot.lat - c.lat) * 111320, de = (pivot.lng - c.lng) * 111320 * Math.cos(c.lat * Math.PI / 180);
    if (Math.hypot(dn, de) > reach) pivot = c;
    orbit = { x: e.clientX, y: e.clientY, lx: e.clientX, ly: e.clientY, t: Date.now(), moved: 0, bearing: map.getBearing(), pitch: map.getPitch(), pivot: pivot };
    map.getCanvas().style.cursor = 'none';
  }, true);
  window.addEventListener('mousemove', function (e) {
    if (!orbit) return;
    orbit.moved += Math.hypot(e.clientX - orbit.lx, e.clientY - orbit.ly);
    orbit.lx = e.clientX;
    orbit.ly = e.clientY;
    var limit = L.maxPitchFor(map.getZoom(), state.flat);
    map.easeTo({ bearing: orbit.bearing + 0.4 * (e.clientX - orbit.x), pitch: clamp(orbit.pitch - 0.3 * (e.clientY - orbit.y), 0, limit),
                 around: orbit.pivot, duration: 0 });
  }, true);
  window.addEventListener('mouseup', function (e) {
    if (!orbit || e.button !== 1) return;
    var o = orbit;
    orbit = null;
    map.getCanvas().style.cursor = state.planning ? 'crosshair' : '';
    if (L.isMiddleClick(o.moved, Date.now() - o.t)) herePopup('what', pointOf(e));
  }, true);
  container.addEventListener('auxclick', function (e) { if (e.button === 1) e.preventDefault(); }, true);
  container.addEventListener('contextmenu', function (e) {
    e.preventDefault();
    var p = pointOf(e);
    if (p.x === 0 && p.y === 0 && lastMove) p = lastMove;
    if (map.getLayer('feat-building')) {
      var b = map.queryRenderedFeatures([p.x, p.y], { layers: ['feat-building'] }).find(function (f) {
        return f.properties && f.properties.id !== undefined && f.properties.id !== null;
      });
      if (b && send({ type: 'buildingOptions', id: String(b.properties.id), x: p.x, y: p.y })) return;
    }
    herePopup('here', p);
  }, true);
  document.addEventListener('keydown', function (e) { if (e.key === 'Escape' && state.followId) followHeli(''); });
  map.on('dblclick', function (e) {
    var id = L.pickHeli(state.helis, e.point.x, e.point.y);
    if (id) followHeli(id);
    else if (state.followId) followHeli('');
  });

  // --- camera reports
  var reportTimer = null, quiet = false;
  function report() {
    var c = map.getCenter();
    send({ type: 'camera', lat: c.lat, lon: c.lng, zoom: map.getZoom(), bearing: map.getBearing(), pitch: map.getPitch() });
  }
  map.on('move', function () {
    if (reportTimer || quiet) return;
    reportTimer = setTimeout(function () { reportTimer = null; report(); }, 200);
  });
  map.on('moveend', function () {
    quiet = false;
    if (reportTimer) { clearTimeout(reportTimer); reportTimer = null; }
    report();
  });

  // --- the page's functions
  window.setKml = function (g) { state.kml = g || emptyCollection(); if (map.getSource('kml')) map.getSource('kml').setData(state.kml); rebuildAir(); };
  window.setFeatures = function (g) { state.feat = g || emptyCollection(); if (map.getSource('feat')) map.getSource('feat').setData(state.feat); };
  window.setProcedures = function (g) {
    state.proc = g || null;
    if (map.getSource('proc')) map.getSource('proc').setData(state.proc || emptyCollection());
    rebuildAir();
  };
  window.setPlanning = function (on) { state.planning = !!on; map.getCanvas().style.cursor = state.planning ? 'crosshair' : ''; };
  window.setPads = function (list) { state.pads = Array.isArray(list) ? list : []; padSig = null; refreshPads(); };
  window.setHelis = function (list) {
    var before = {};
    state.helis.forEach(function (h) { before[String(h.id)] = h; });
    state.helis = (Array.isArray(list) ? list : []).map(function (h) {
      var old = before[String(h.id)];
      if (old) { h.__drawn = old.__drawn; h.__screen = old.__screen; }
      return h;
    });
    if (state.followId && !state.helis.some(function (h) { return String(h.id) === state.followId; })) state.followId = '';
    map.triggerRepaint();
  };
  window.setPaused = function (p) { state.paused = !!p; if (!state.paused) map.triggerRepaint(); };
  window.followHeli = followHeli;
  window.setCamera = function (lat, lon, zoom) {
    quiet = true;
    map.jumpTo({ center: [lon, lat], zoom: L.cameraZoom(zoom) });
    setTimeout(function () { quiet = false; }, 50);
  };
  window.setDay = function (d) {
    d = !!d;
    if (d === state.day) return;
    state.day = d;
    document.body.style.background = d ? '#E8E4DC' : '#0A1424';
    map.setTerrain(null);
    map.setStyle(d ? STYLES.day : STYLES.night, { diff: false });
  };
  window.setFlat = function (on) {
    state.flat = !!on;
    applyPitchLimit();
    if (state.flat) map.easeTo({ pitch: 0, duration: 500 });
  };
  onMeshReady = function (type) { delete heliLayer.models[type]; map.triggerRepaint(); };
  window.__terrain3dState = state;
})();
