// The 3D model page of one helicopter type: the model on a dark ground with turning rotors,
// turned by dragging and zoomed by the wheel or a pinch. The program hands the body mesh over
// in pieces once the page says it is ready; until then the simple body is drawn.
(function () {
  'use strict';
  var START = window.__heliModelStart || {};
  var errorBox = document.getElementById('error');
  var canvas = document.getElementById('model');

  var send = window.brenvaldaHostSend;
  window.heliModelSend = send;
  function fail(text) {
    if (errorBox) { errorBox.textContent = text; errorBox.style.display = 'flex'; }
    send({ type: 'error', text: String(text) });
  }

  function clamp(v, a, b) { return Math.min(b, Math.max(a, v)); }
  function sub(a, b) { return [a[0] - b[0], a[1] - b[1], a[2] - b[2]]; }
  function cross(a, b) { return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]; }
  function dot(a, b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
  function unit(a) { var l = Math.sqrt(dot(a, a)) || 1; return [a[0] / l, a[1] / l, a[2] / l]; }
  // Column-major 4 by 4 matrices, as WebGL takes them.
  function multiply(a, b) {
    var out = new Array(16);
    for (var c = 0; c < 4; ++c)
      for (var r = 0; r < 4; ++r) {
        var s = 0;
        for (var k = 0; k < 4; ++k) s += a[k * 4 + r] * b[c * 4 + k];
        out[c * 4 + r] = s;
      }
    return out;
  }
  function perspective(fovy, aspect, near, far) {
    var f = 1 / Math.tan(fovy / 2), d = near - far;
    return [f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (far + near) / d, -1, 0, 0, 2 * far * near / d, 0];
  }
  function lookAt(eye, centre, up) {
    var z = unit(sub(eye, centre)), x = unit(cross(up, z)), y = cross(z, x);
    return [x[0], y[0], z[0], 0, x[1], y[1], z[1], 0, x[2], y[2], z[2], 0, -dot(x, eye), -dot(y, eye), -dot(z, eye), 1];
  }

  var Models = window.HeliModels;
  if (!Models) { fail('the model scripts are missing'); return; }
  var type = Models.typeKey(String(START.model || ''));
  var model = Models.build(type, true);
  var length = model.spec.length;
  var camera = { yaw: -2.4, pitch: 0.32, distance: 1.6 * length };
  var limits = { near: 0.55 * length, far: 4 * length };

  // Body meshes from the program; the full body replaces the simple one when it is complete.
  window.heliMeshPart = function (t, meta, piece, index, total) { Models.meshPart(t, meta, piece, index, total); };
  window.heliMeshDone = function (t) {
    if (!Models.meshDone(t) || t !== type) return;
    var full = Models.build(type, false);
    if (full.body.length) model = full;
  };
  // What the page shows, for the program's checks.
  window.heliModelState = function () {
    return { type: type, yaw: camera.yaw, pitch: camera.pitch, distance: camera.distance,
             triangles: model.body.length / 27, mesh: Models.meshState(type) };
  };

  var gl = canvas && canvas.getContext('webgl', { antialias: true });
  if (!gl) { fail('WebGL is not available'); return; }
  var program = Models.compile(gl, Models.vertexShader, Models.fragmentShader, '__heliModelError');
  if (!program) { fail(window.__heliModelError || 'the drawing program did not start'); return; }

  // Dragging turns the model, the wheel and a pinch bring it nearer or farther.
  var drag = null;
  canvas.addEventListener('pointerdown', function (e) { drag = { x: e.clientX, y: e.clientY }; canvas.setPointerCapture(e.pointerId); });
  canvas.addEventListener('pointermove', function (e) {
    if (!drag) return;
    camera.yaw -= (e.clientX - drag.x) * 0.01;
    camera.pitch = clamp(camera.pitch + (e.clientY - drag.y) * 0.01, -0.15, 1.45);
    drag = { x: e.clientX, y: e.clientY };
  });
  canvas.addEventListener('pointerup', function () { drag = null; });
  canvas.addEventListener('pointercancel', function () { drag = null; });
  canvas.addEventListener('wheel', function (e) {
    e.preventDefault();
    var step = e.deltaMode === 1 ? e.deltaY * 33 : e.deltaMode === 2 ? e.deltaY * 400 : e.deltaY;
    camera.distance = clamp(camera.distance * Math.exp(step * (e.ctrlKey ? 0.01 : 0.0015)), limits.near, limits.far);
  }, { passive: false });
  var pinch = null;
  function spread(touches) { return Math.hypot(touches[0].clientX - touches[1].clientX, touches[0].clientY - touches[1].clientY); }
  canvas.addEventListener('touchstart', function (e) { if (e.touches.length === 2) pinch = { spread: spread(e.touches), distance: camera.distance }; });
  canvas.addEventListener('touchmove', function (e) {
    if (!pinch || e.touches.length !== 2) return;
    e.preventDefault();
    camera.distance = clamp(pinch.distance * pinch.spread / Math.max(1, spread(e.touches)), limits.near, limits.far);
  }, { passive: false });
  canvas.addEventListener('touchend', function () { pinch = null; });

  var paused = false;
  window.setPaused = function (on) { paused = !!on; if (!paused) requestAnimationFrame(frame); };

  function frame(ms) {
    if (paused) return;
    var ratio = window.devicePixelRatio || 1;
    var w = Math.max(1, Math.round(canvas.clientWidth * ratio)), h = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; }
    gl.viewport(0, 0, w, h);
    gl.clearColor(0.043, 0.071, 0.125, 1);
    gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
    gl.enable(gl.DEPTH_TEST);
    gl.disable(gl.CULL_FACE);
    gl.disable(gl.BLEND);
    var c = model.spec.centre, centre = [c[0], -c[1], c[2]];
    var cp = Math.cos(camera.pitch);
    var eye = [centre[0] + camera.distance * cp * Math.cos(camera.yaw), centre[1] + camera.distance * cp * Math.sin(camera.yaw),
               centre[2] + camera.distance * Math.sin(camera.pitch)];
    var matrix = multiply(perspective(0.7, w / h, 0.1, 10 * length), lookAt(eye, centre, [0, 0, 1]));
    Models.draw(gl, program, model, matrix, [1, 0], 1, 0, ms / 1000);
    requestAnimationFrame(frame);
  }
  requestAnimationFrame(frame);
  send({ type: 'ready' });
})();
