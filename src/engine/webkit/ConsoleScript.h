// Injected at the start of every page: forwards the page's console messages and uncaught errors
// to the view through the script message handler ConsoleMessageHandler, as
// "line\nsource\nmessage".
#pragma once

inline constexpr const char* ConsoleMessageHandler = "ordwellConsole";

inline constexpr const char* ConsoleForwardScript = R"JS(
(function() {
  var channel = window.webkit && window.webkit.messageHandlers &&
      window.webkit.messageHandlers.ordwellConsole;
  if (!channel) return;
  function send(message, source, line) {
    try {
      channel.postMessage(String(line | 0) + "\n" + String(source || "") + "\n" + String(message));
    } catch (e) {}
  }
  // The caller of a console function: frame 0 is caller(), frame 1 the console wrapper.
  function caller() {
    var frames = String((new Error()).stack || "").split("\n");
    var m = /^(?:.*@)?(.*):(\d+):\d+$/.exec(frames[2] || "");
    // The engine names a page's script by its address without the query, and leaves out some
    // frames of global code: the page's address then stands for the source.
    var page = String(location.href);
    if (!m) return { source: page, line: 0 };
    var source = m[1];
    if (page.split(/[?#]/)[0] === source) source = page;
    return { source: source, line: Number(m[2]) };
  }
  ["log", "info", "warn", "error", "debug"].forEach(function(name) {
    var original = console[name];
    console[name] = function() {
      var at = caller();
      send(Array.prototype.map.call(arguments, String).join(" "), at.source, at.line);
      if (original) return original.apply(console, arguments);
    };
  });
  window.addEventListener("error", function(e) { send(e.message, e.filename, e.lineno); });
})();
)JS";
