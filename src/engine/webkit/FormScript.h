// Injected into every page: tells the view, through the script message handler
// FormMessageHandler, whether the keyboard is in a text field ("E" or "-") and whether a form
// shown on the page holds text typed but not sent ("T" or "-"), as two letters, each time
// either changes. The window asks both before it takes a key that a text field also uses, and
// before it closes.
#pragma once

inline constexpr const char* FormMessageHandler = "ordwellForm";

inline constexpr const char* FormWatchScript = R"JS(
(function() {
  var channel = window.webkit && window.webkit.messageHandlers &&
      window.webkit.messageHandlers.ordwellForm;
  if (!channel) return;
  var textTypes = /^(text|search|url|tel|email|password|number)$/;
  function isText(field) {
    if (!field || field.disabled || field.readOnly) return false;
    if (field.tagName === "TEXTAREA") return true;
    return field.tagName === "INPUT" && textTypes.test(field.type);
  }
  function editing() {
    var field = document.activeElement;
    return !!field && (field.isContentEditable || isText(field));
  }
  // Only the fields a person sees count: a form closed with Cancel or Escape is given up.
  function typed() {
    var fields = document.querySelectorAll("form input, form textarea");
    for (var i = 0; i < fields.length; i++) {
      var field = fields[i];
      if (isText(field) && field.value !== field.defaultValue && field.offsetParent !== null)
        return true;
    }
    return false;
  }
  var last = "";
  function report() {
    var state = (editing() ? "E" : "-") + (typed() ? "T" : "-");
    if (state === last) return;
    last = state;
    try { channel.postMessage(state); } catch (e) {}
  }
  // Focus moves after focusout and clicks may hide a form: the state is read once they are done.
  function later() { setTimeout(report, 0); }
  ["focusin", "input", "change", "reset"].forEach(function(name) {
    document.addEventListener(name, report, true);
  });
  ["focusout", "click", "keyup"].forEach(function(name) {
    document.addEventListener(name, later, true);
  });
})();
)JS";
