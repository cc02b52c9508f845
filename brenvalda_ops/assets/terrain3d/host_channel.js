// The channel to the program for the program's own pages: messages sent before the channel is
// up wait for it. window.brenvaldaHostSend(message) is true when the message went or waits.
(function () {
  'use strict';
  var channelPending = false, waiting = [];
  function send(message) {
    try {
      if (window.BrenvaldaApp && typeof window.BrenvaldaApp.postMessage === 'function') {
        window.BrenvaldaApp.postMessage(JSON.stringify(message));
        return true;
      }
      if (channelPending) { waiting.push(message); return true; }
    } catch (e) { /* the host refused it */ }
    return false;
  }
  if (window.qt && window.qt.webChannelTransport && typeof window.QWebChannel === 'function') {
    channelPending = true;
    new window.QWebChannel(window.qt.webChannelTransport, function (channel) {
      window.BrenvaldaApp = channel.objects.BrenvaldaApp;
      channelPending = false;
      waiting.splice(0).forEach(send);
    });
  }
  window.brenvaldaHostSend = send;
})();
