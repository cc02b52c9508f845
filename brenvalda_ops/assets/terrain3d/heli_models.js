// Helicopter models of the 3D pages: the built-in types, body meshes received in pieces, the
// triangle lists of body and rotors, and their drawing program.
(function () {
  'use strict';

  var WHITE = [0.95, 0.96, 0.98], BLADE = [0.13, 0.14, 0.16], DARK = [0.17, 0.18, 0.21], RED = [0.82, 0.16, 0.13];

  var TYPES = {
    aw169: {
      length: 14.64, centre: [-1.7, 0, 1.8], mainHub: [0, 0, 3.94], tailHub: [-7.34, 0.3, 3.55],
      main: { blades: 5, radius: 6.06, chord: 0.36 }, tail: { blades: 3, radius: 1.17, chord: 0.17 },
      stripes: [[0.3, 1.2, DARK, 1], [1.2, 5.3, BLADE, 1], [5.3, 5.8, WHITE, 1], [5.8, 6.06, RED, 0.8]]
    },
    aw139: {
      length: 16.62, centre: [-2.3, 0, 1.9], mainHub: [0, 0, 3.45], tailHub: [-8.4, 0.3, 3.65],
      main: { blades: 5, radius: 6.9, chord: 0.4 }, tail: { blades: 4, radius: 1.37, chord: 0.2 },
      stripes: [[0.3, 1.3, DARK, 1], [1.3, 6.2, BLADE, 1], [6.2, 6.7, WHITE, 1], [6.7, 6.9, RED, 0.8]]
    }
  };

  function typeKey(id) { return Object.prototype.hasOwnProperty.call(TYPES, id) ? id : 'aw169'; }

  function push(out, p, n, c) { out.push(p[0], p[1], p[2], n[0], n[1], n[2], c[0], c[1], c[2]); }

  // A box of 12 triangles with face normals.
  function box(out, centre, size, colour) {
    var hx = size[0] / 2, hy = size[1] / 2, hz = size[2] / 2, cx = centre[0], cy = centre[1], cz = centre[2];
    var faces = [
      [[1, 0, 0], [[hx, -hy, -hz], [hx, hy, -hz], [hx, hy, hz], [hx, -hy, hz]]],
      [[-1, 0, 0], [[-hx, hy, -hz], [-hx, -hy, -hz], [-hx, -hy, hz], [-hx, hy, hz]]],
      [[0, 1, 0], [[hx, hy, -hz], [-hx, hy, -hz], [-hx, hy, hz], [hx, hy, hz]]],
      [[0, -1, 0], [[-hx, -hy, -hz], [hx, -hy, -hz], [hx, -hy, hz], [-hx, -hy, hz]]],
      [[0, 0, 1], [[-hx, -hy, hz], [hx, -hy, hz], [hx, hy, hz], [-hx, hy, hz]]],
      [[0, 0, -1], [[-hx, hy, -hz], [hx, hy, -hz], [hx, -hy, -hz], [-hx, -hy, -hz]]]
    ];
    faces.forEach(function (f) {
      var q = f[1].map(function (v) { return [cx + v[0], cy + v[1], cz + v[2]]; });
      [0, 1, 2, 0, 2, 3].forEach(function (k) { push(out, q[k], f[0], colour); });
    });
  }

  // Side walls of a cylinder along the x axis (axis 'x') or the y axis (axis 'y').
  function cylinder(out, axis, from, to, centre, radius, sides, colour) {
    sides = sides || 12;
    for (var s = 0; s < sides; ++s) {
      var a0 = s * 2 * Math.PI / sides, a1 = (s + 1) * 2 * Math.PI / sides;
      var ring = [a0, a1].map(function (a) { return [Math.cos(a), Math.sin(a)]; });
      var pt = function (along, r) {
        return axis === 'x' ? [along, centre[1] + r[0] * radius, centre[2] + r[1] * radius]
                            : [centre[0] + r[0] * radius, along, centre[2] + r[1] * radius];
      };
      var nr = function (r) { return axis === 'x' ? [0, r[0], r[1]] : [r[0], 0, r[1]]; };
      var q = [[pt(from, ring[0]), nr(ring[0])], [pt(to, ring[0]), nr(ring[0])], [pt(to, ring[1]), nr(ring[1])], [pt(from, ring[1]), nr(ring[1])]];
      [0, 1, 2, 0, 2, 3].forEach(function (k) { push(out, q[k][0], q[k][1], colour); });
    }
  }

  // Turns the vertices appended from index start about an axis through the hub.
  function turn(out, start, hub, angle, plane) {
    var c = Math.cos(angle), s = Math.sin(angle);
    for (var i = start; i < out.length; i += 9) {
      for (var k = 0; k < 2; ++k) {
        var o = i + 3 * k, base = k === 0 ? hub : [0, 0, 0];
        var dx = out[o] - base[0], dy = out[o + 1] - base[1], dz = out[o + 2] - base[2];
        if (plane === 'xy') { out[o] = base[0] + dx * c - dy * s; out[o + 1] = base[1] + dx * s + dy * c; }
        else { out[o] = base[0] + dx * c - dz * s; out[o + 2] = base[2] + dx * s + dz * c; }
      }
    }
  }

  function lowDetailBody(t) {
    var out = [];
    cylinder(out, 'x', -1.6, 3.6, [0, 0, 1.5], 1.0, 8, WHITE);
    cylinder(out, 'x', t.tailHub[0], -1.6, [0, 0, 2.1], 0.28, 6, WHITE);
    box(out, [t.tailHub[0] + 0.3, 0, t.tailHub[2] - 0.4], [0.5, 0.08, 1.8], RED);
    box(out, [0, 0, 0.1], [3.6, 2.0, 0.12], DARK);
    return out;
  }

  function mainRotor(t, lowDetail) {
    var out = [], r = t.main;
    for (var b = 0; b < r.blades; ++b) {
      var start = out.length;
      t.stripes.forEach(function (st) {
        var len = st[1] - st[0], pieces = lowDetail ? 1 : Math.max(1, Math.ceil(len / 0.4));
        for (var p = 0; p < pieces; ++p) {
          var a = st[0] + len * p / pieces, e = st[0] + len * (p + 1) / pieces, m = (a + e) / 2;
          box(out, [t.mainHub[0] + m, t.mainHub[1], t.mainHub[2] - 0.3 * Math.pow(m / r.radius, 2)],
              [e - a + 0.01, r.chord * st[3], 0.05], st[2]);
        }
      });
      turn(out, start, t.mainHub, b * 2 * Math.PI / r.blades, 'xy');
    }
    return out;
  }

  function tailRotor(t) {
    var out = [], r = t.tail, h = t.tailHub;
    for (var b = 0; b < r.blades; ++b) {
      var start = out.length;
      box(out, [h[0] + (0.2 + r.radius) / 2, h[1], h[2]], [r.radius - 0.2, 0.03, r.chord], DARK);
      turn(out, start, h, b * 2 * Math.PI / r.blades, 'xz');
    }
    cylinder(out, 'y', h[1] - 0.05, h[1] + 0.12, [h[0], 0, h[2]], 0.12, 10, DARK);
    return out;
  }

  // --- body meshes in pieces
  var meshes = {};

  function meshPart(type, meta, piece, index, total) {
    if (index === 0) {
      meshes[type] = { meta: meta, pieces: [String(piece)], next: 1, total: total, broken: false, ready: false };
      return;
    }
    var m = meshes[type];
    if (!m) return;
    if (index !== m.next || m.ready) { m.broken = true; return; }
    m.pieces.push(String(piece));
    m.next += 1;
  }

  // True when the mesh became ready.
  function meshDone(type) {
    var m = meshes[type];
    if (!m || m.broken || m.next !== m.total) return false;
    m.ready = true;
    return true;
  }

  function meshState(type) {
    var m = meshes[type];
    if (!m) return 'missing';
    if (m.broken) return 'broken';
    return m.ready ? 'ready' : 'arriving';
  }

  function decodeMesh(meta, base64) {
    if (!meta || !(meta.n > 0) || !(meta.i > 0)) throw new Error('no vertex or index count');
    var bin = atob(base64), bytes = new Uint8Array(bin.length);
    for (var k = 0; k < bin.length; ++k) bytes[k] = bin.charCodeAt(k);
    var n = meta.n, count = meta.i, rgb = !!meta.rgb, wide = !!meta.wide;
    var colourEnd = rgb ? 12 * n : 10 * n, indexAt = Math.ceil(colourEnd / 4) * 4;
    if (bytes.length < indexAt + count * (wide ? 4 : 2)) throw new Error('mesh too short');
    if (count % 3 !== 0) throw new Error('index count not a multiple of 3');
    var view = new DataView(bytes.buffer), pal = meta.pal || [];
    var out = new Float32Array(count * 9);
    for (var i = 0; i < count; ++i) {
      var v = wide ? view.getUint32(indexAt + 4 * i, true) : view.getUint16(indexAt + 2 * i, true);
      if (v >= n) throw new Error('vertex number out of range');
      var o = i * 9;
      for (var c = 0; c < 3; ++c) {
        out[o + c] = view.getInt16(6 * v + 2 * c, true) / 1000;
        out[o + 3 + c] = view.getInt8(6 * n + 3 * v + c) / 127;
      }
      if (rgb) {
        for (c = 0; c < 3; ++c) out[o + 6 + c] = bytes[9 * n + 3 * v + c] / 255;
      } else {
        var colour = pal[bytes[9 * n + v]];
        if (!colour) throw new Error('palette index out of range');
        for (c = 0; c < 3; ++c) out[o + 6 + c] = colour[c];
      }
    }
    return out;
  }

  // Body, main rotor and tail rotor of a type as triangle lists of 9 floats a vertex.
  function build(type, lowDetail) {
    var key = typeKey(type), t = TYPES[key], body = null;
    if (lowDetail) body = new Float32Array(lowDetailBody(t));
    else if (meshState(key) === 'ready') {
      try {
        body = decodeMesh(meshes[key].meta, meshes[key].pieces.join(''));
      } catch (e) {
        meshes[key].broken = true;
        console.log('helicopter mesh ' + key + ': ' + e.message);
      }
    }
    return { id: key, spec: t, body: body || new Float32Array(0), main: new Float32Array(mainRotor(t, lowDetail)),
             tail: new Float32Array(tailRotor(t)) };
  }

  var VERTEX = [
    'uniform mat4 u_matrix; uniform vec3 u_hub; uniform float u_angle; uniform float u_axis;',
    'uniform vec2 u_heading; uniform float u_scale; uniform float u_gold;',
    'attribute vec3 a_pos; attribute vec3 a_normal; attribute vec3 a_color; varying vec3 v_color;',
    'void main() {',
    '  vec3 p = a_pos; vec3 n = a_normal; float c = cos(u_angle); float s = sin(u_angle);',
    '  if (u_axis > 0.5 && u_axis < 1.5) { vec3 d = p - u_hub; p = u_hub + vec3(d.x * c - d.y * s, d.x * s + d.y * c, d.z);',
    '    n = vec3(n.x * c - n.y * s, n.x * s + n.y * c, n.z); }',
    '  else if (u_axis > 1.5) { vec3 d = p - u_hub; p = u_hub + vec3(d.x * c - d.z * s, d.y, d.x * s + d.z * c);',
    '    n = vec3(n.x * c - n.z * s, n.y, n.x * s + n.z * c); }',
    '  float h1 = u_heading.x; float h2 = u_heading.y;',
    '  vec3 w = vec3(p.x * h1 - p.y * h2, -(p.x * h2 + p.y * h1), p.z) * u_scale;',
    '  vec3 nw = vec3(n.x * h1 - n.y * h2, n.x * h2 + n.y * h1, n.z);',
    '  float light = 0.5 + 0.5 * max(0.0, dot(normalize(nw), normalize(vec3(-0.4, 0.6, 0.8))));',
    '  v_color = mix(a_color * light, vec3(1.0, 0.82, 0.25) * light, u_gold);',
    '  gl_Position = u_matrix * vec4(w, 1.0);',
    '}'].join('\n');
  var FRAGMENT = 'precision mediump float; varying vec3 v_color; void main() { gl_FragColor = vec4(v_color, 1.0); }';

  function compile(gl, vertex, fragment, errorName) {
    function shader(type, text) {
      var s = gl.createShader(type);
      gl.shaderSource(s, text);
      gl.compileShader(s);
      if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(s) || 'compile failed');
      return s;
    }
    try {
      var p = gl.createProgram();
      gl.attachShader(p, shader(gl.VERTEX_SHADER, vertex));
      gl.attachShader(p, shader(gl.FRAGMENT_SHADER, fragment));
      gl.linkProgram(p);
      if (!gl.getProgramParameter(p, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(p) || 'link failed');
      return p;
    } catch (e) {
      window[errorName] = String(e && e.message || e);
      return null;
    }
  }

  // Uploads a model's lists once.
  function upload(gl, model) {
    if (model.buffers) return model.buffers;
    model.buffers = ['body', 'main', 'tail'].map(function (k) {
      var b = gl.createBuffer();
      gl.bindBuffer(gl.ARRAY_BUFFER, b);
      gl.bufferData(gl.ARRAY_BUFFER, model[k], gl.STATIC_DRAW);
      return { buffer: b, count: model[k].length / 9 };
    });
    return model.buffers;
  }

  // Draws one model: matrix placed at the model, heading vector (sin, cos of the track),
  // world units per metre times the size factor, the gold amount and the time in seconds.
  function draw(gl, program, model, matrix, heading, scale, gold, t) {
    var buffers = upload(gl, model);
    gl.useProgram(program);
    var u = function (n) { return gl.getUniformLocation(program, n); };
    gl.uniformMatrix4fv(u('u_matrix'), false, new Float32Array(matrix));
    gl.uniform2f(u('u_heading'), heading[0], heading[1]);
    gl.uniform1f(u('u_scale'), scale);
    gl.uniform1f(u('u_gold'), gold);
    var locs = ['a_pos', 'a_normal', 'a_color'].map(function (n) { return gl.getAttribLocation(program, n); });
    var parts = [[buffers[0], 0, [0, 0, 0], 0], [buffers[1], 1, model.spec.mainHub, (t * 7) % 6.283185],
                 [buffers[2], 2, model.spec.tailHub, (t * 40) % 6.283185]];
    parts.forEach(function (part) {
      if (!part[0].count) return;
      gl.bindBuffer(gl.ARRAY_BUFFER, part[0].buffer);
      locs.forEach(function (loc, k) {
        if (loc < 0) return;
        gl.enableVertexAttribArray(loc);
        gl.vertexAttribPointer(loc, 3, gl.FLOAT, false, 36, 12 * k);
      });
      gl.uniform1f(u('u_axis'), part[1]);
      gl.uniform3f(u('u_hub'), part[2][0], part[2][1], part[2][2]);
      gl.uniform1f(u('u_angle'), part[3]);
      gl.drawArrays(gl.TRIANGLES, 0, part[0].count);
    });
  }

  window.HeliModels = {
    types: TYPES, typeKey: typeKey, build: build, decodeMesh: decodeMesh, meshPart: meshPart, meshDone: meshDone,
    meshState: meshState, compile: compile, draw: draw, vertexShader: VERTEX, fragmentShader: FRAGMENT
  };
})();
