// Page script of the Ordwell pages. Every command is a "client://Ordwell/" address, built by
// Ordwell.Url only: list and change commands navigate (their answer sends the page on),
// commands that open a window of the program are called in the background so the page stays
// as it is.
"use strict";

var Ordwell = {
  Base: "client://Ordwell/",
  Selected: 0,
  // The chosen entries' IDs (several on the items page), the entry a Shift range starts
  // from, and whether the page is leaving for a change whose answer brings it back.
  Chosen: [],
  Anchor: 0,
  Changing: false,
  // Whether a mouse button is down: the focus it gives is not the keyboard's.
  Pointing: false,

  // The address of a command, with params ({ name: value }, in their order) as its query.
  Url: function (command, params) {
    var query = Object.keys(params || {}).map(function (name) {
      return name + "=" + encodeURIComponent(params[name]);
    }).join("&");
    return Ordwell.Base + command + (query ? "?" + query : "");
  },

  // The page's own address, read once: its parameters by name (without case, as the command
  // handler reads them) and its fragment.
  Address: function () {
    if (!Ordwell.Address.read) {
      var params = {};
      location.search.replace(/^\?/, "").split("&").forEach(function (pair) {
        if (!pair) return;
        var equals = pair.indexOf("=");
        var name = (equals < 0 ? pair : pair.slice(0, equals)).toLowerCase();
        if (!(name in params)) params[name] = equals < 0 ? "" : pair.slice(equals + 1);
      });
      Ordwell.Address.read = { params: params, hash: location.hash };
    }
    return Ordwell.Address.read;
  },

  // A parameter of the address as the command handler takes it for a number: decimal or
  // hexadecimal ("0x", "$", "x"), else Default.
  NumberParam: function (name, fallback) {
    var value = Ordwell.Address().params[name.toLowerCase()];
    var match = /^[ \t]*([+-]?)(?:(0[xX]|[$xX])([0-9A-Fa-f]+)|([0-9]+))$/.exec(value === undefined ? "" : value);
    if (!match) return fallback;
    var magnitude = match[3] !== undefined ? parseInt(match[3], 16) : parseInt(match[4], 10);
    if (magnitude > (match[1] === "-" ? 2147483648 : 2147483647)) return fallback;
    return match[1] === "-" ? -magnitude : magnitude;
  },

  // The type of items the page lists ("0", "1", "2", or another type's number), "" for all:
  // the handler takes the low byte of the number given.
  TypeFilter: function () {
    if (!("itemtype" in Ordwell.Address().params)) return "";
    return String(Ordwell.NumberParam("ItemType", 0) & 255);
  },

  Go: function (command, params) {
    Ordwell.Changing = false;
    location.href = Ordwell.Url(command, params);
  },

  // A command that changes data and answers with this page again, at the place it was left.
  Change: function (command, params) {
    Ordwell.Changing = true;
    location.href = Ordwell.Url(command, params);
  },

  Call: function (command, params) {
    // Export answers "not handled" by design; nothing else to report here.
    fetch(Ordwell.Url(command, params)).catch(function () {});
  },

  Field: function (id) {
    var element = document.getElementById(id);
    return element ? element.value : "";
  },

  SoftwareID: function () { return Ordwell.Field("SoftwareID"); },
  VersionID: function () { return Ordwell.Field("VersionID"); },

  // The queries naming this page's software, its version (the items page's own unless
  // given) and an item of it.
  OfSoftware: function () { return { SoftwareID: Ordwell.SoftwareID() }; },
  OfVersion: function (versionId) {
    return { SoftwareID: Ordwell.SoftwareID(),
             VersionID: versionId === undefined ? Ordwell.VersionID() : versionId };
  },
  OfItem: function (itemId) {
    return Object.assign(Ordwell.OfVersion(), { ItemID: itemId });
  },

  // Whether several entries of the list can be chosen at once.
  Multiple: function () {
    var list = document.querySelector("ul.List");
    return !!list && list.getAttribute("aria-multiselectable") === "true";
  },

  // The ID of the entry element ("Items12" gives 12).
  EntryID: function (entry) { return Number(entry.id.replace(/^\D+/, "")); },

  Entries: function () {
    return Array.prototype.slice.call(document.querySelectorAll("ul.List > li"));
  },

  // Gives the list's entries their role a slice at a time once the page is shown, so that the
  // load does not wait for thousands of them.
  MarkOptions: function (list) {
    var entries = list.children, next = 0;
    var mark = function () {
      for (var end = Math.min(next + 500, entries.length); next < end; ++next) {
        entries[next].setAttribute("role", "option");
      }
      if (next < entries.length) setTimeout(mark, 0);
    };
    setTimeout(mark, 0);
  },

  // Marks the entry "<prefix><id>" as the selected one and enables the commands that need it.
  // mode "toggle" adds it to the chosen entries or takes it out, "range" chooses the shown
  // entries from the anchor to it, "keep" keeps the chosen ones; otherwise it is the only one.
  // Only the entries whose mark changes are touched.
  Select: function (prefix, id, mode) {
    if (mode === "toggle") {
      var at = Ordwell.Chosen.indexOf(id);
      if (at >= 0) Ordwell.Chosen.splice(at, 1);
      else Ordwell.Chosen.push(id);
      Ordwell.Anchor = id;
      if (at >= 0) id = Ordwell.Chosen.length ? Ordwell.Chosen[Ordwell.Chosen.length - 1] : 0;
    } else if (mode === "range") {
      Ordwell.Chosen = Ordwell.Range(prefix, Ordwell.Anchor || id, id);
    } else if (mode !== "keep") {
      Ordwell.Chosen = id ? [id] : [];
      Ordwell.Anchor = id;
    }
    Ordwell.Selected = id;
    var chosen = {};
    Ordwell.Chosen.forEach(function (one) { chosen[prefix + one] = true; });
    document.querySelectorAll("ul.List > li.Selected, ul.List > li.Current").forEach(function (entry) {
      if (chosen[entry.id] !== true) {
        entry.classList.remove("Selected");
        entry.setAttribute("aria-selected", "false");
      }
      if (entry.id !== prefix + id) entry.classList.remove("Current");
    });
    Ordwell.Chosen.forEach(function (one) {
      var entry = document.getElementById(prefix + one);
      if (!entry) return;
      entry.classList.add("Selected");
      entry.setAttribute("aria-selected", "true");
    });
    var current = document.getElementById(prefix + id);
    if (current) current.classList.add("Current");
    var list = document.querySelector("ul.List");
    if (list) list.classList.toggle("Many", Ordwell.Chosen.length > 1);
    document.querySelectorAll("[data-needs-selection]").forEach(function (button) {
      button.disabled = !Ordwell.Chosen.length;
    });
    Ordwell.KeepToolbarStops();
    if (Ordwell.Place) Ordwell.Place.Save();
  },

  // How a click chooses: Shift adds the range, Ctrl one entry.
  ModeOf: function (event) {
    if (!event || event.type !== "click") return undefined;
    if (event.shiftKey) return "range";
    if (event.ctrlKey || event.metaKey) return "toggle";
    return undefined;
  },

  // The IDs of the shown entries from the one with ID from to the one with ID to, in the
  // list's order.
  Range: function (prefix, from, to) {
    var ids = [], inside = false;
    var anchor = document.getElementById(prefix + from);
    if (!anchor || anchor.offsetParent === null) from = to;
    Ordwell.Entries().forEach(function (entry) {
      if (!entry.id || entry.offsetParent === null) return;
      var id = Number(entry.id.slice(prefix.length));
      var end = id === from || id === to;
      if (end || inside) ids.push(id);
      if (end && from !== to) inside = !inside;
    });
    return ids;
  },

  // The shown entry after (or before) entry, in the list's order.
  Step: function (entry, forward) {
    var next = entry;
    do {
      next = forward ? next.nextElementSibling : next.previousElementSibling;
    } while (next && (next.tagName !== "LI" || next.offsetParent === null));
    return next;
  },

  // The texts of the selected entry "<prefix><id>" shown in the given classes, joined by a
  // blank: what a question about the entry names it by.
  SelectedText: function (prefix, classNames) {
    var entry = document.getElementById(prefix + Ordwell.Selected);
    if (!entry) return "";
    return classNames.map(function (className) {
      var part = entry.querySelector("." + className);
      return part ? part.textContent.trim() : "";
    }).filter(function (text) { return text !== ""; }).join(" ");
  },

  ShowPanel: function (panelId, firstFieldId) {
    var panel = document.getElementById(panelId);
    panel.hidden = false;
    panel.scrollIntoView({ block: "nearest" });
    document.getElementById(firstFieldId).focus();
  },

  HidePanel: function (panelId) {
    document.getElementById(panelId).hidden = true;
  },

  // The add forms are sent in the background, so that a refused add leaves the form as it
  // was typed: the reason shows above it. A successful add moves on as the answer says.
  WireAddForms: function () {
    document.querySelectorAll(".AddPanel form").forEach(function (form) {
      form.addEventListener("submit", function (event) {
        event.preventDefault();
        Ordwell.SendAddForm(form);
      });
    });
  },

  // The first field of form that the program would refuse, with the words it refuses it with
  // (the command handler says the same), or null: a text made only of spaces counts as none.
  BlankRefusal: function (form) {
    var blank = function (field) { return !/[^\s\x00-\x20]/.test(field.value); };
    var rules = [
      ["edtSortDescription", true, "Type a short description: one made only of spaces is not accepted."],
      ["edtVersionString", true, "Type a version: one made only of spaces is not accepted."],
      ["edtVersionName", false, "Type a name or leave it empty: one made only of spaces is not accepted."]
    ];
    for (var i = 0; i < rules.length; i++) {
      var field = form.elements[rules[i][0]];
      if (field && blank(field) && (rules[i][1] || field.value !== ""))
        return { field: field, message: rules[i][2] };
    }
    return null;
  },

  SendAddForm: function (form) {
    var refusal = Ordwell.BlankRefusal(form);
    if (refusal) {
      Ordwell.ShowFormFailure(form, refusal.message);
      refusal.field.focus();
      return;
    }
    var body = new URLSearchParams();
    new FormData(form).forEach(function (value, name) {
      // Line breaks travel as CR LF, as a form sent by the browser has them.
      body.append(name, String(value).replace(/\r\n|\r|\n/g, "\r\n"));
    });
    var submit = form.querySelector("[type=submit]");
    submit.disabled = true;
    fetch(form.action, {
      method: "POST",
      headers: { "Content-Type": "application/x-www-form-urlencoded" },
      body: body.toString()
    }).then(function (response) {
      return response.text();
    }).then(function (text) {
      var page = new DOMParser().parseFromString(text, "text/html");
      if (page.body && page.body.classList.contains("Failure")) {
        var reason = page.body.querySelector("p");
        Ordwell.ShowFormFailure(form, reason ? reason.textContent : "The add was refused.");
        return;
      }
      var next = /location\.href="([^"]*)"/.exec(text);
      Ordwell.Changing = true;
      if (next) location.href = next[1];
      else location.reload();
    }).catch(function (error) {
      Ordwell.ShowFormFailure(form, "The form could not be sent: " + error.message);
    }).finally(function () {
      submit.disabled = false;
    });
  },

  ShowFormFailure: function (form, message) {
    var note = form.parentNode.querySelector(".FormFailure");
    if (!note) {
      note = document.createElement("p");
      note.className = "FormFailure";
      note.setAttribute("role", "alert");
      form.parentNode.insertBefore(note, form);
    }
    note.textContent = "Not saved: " + message;
    note.scrollIntoView({ block: "nearest" });
  },

  // One entry at a time is its list's tab stop (the first one to begin with), and one button
  // its toolbar's (Holder): a move changes only the old stop and the new one, however long
  // the list.
  MoveTabStop: function (entry, holder) {
    var current = (holder || entry.parentNode).querySelector("[tabindex='0']");
    if (current && current !== entry) current.tabIndex = -1;
    entry.tabIndex = 0;
  },

  // Each toolbar is one Tab stop, at the button last used, and the arrows go along its
  // buttons, as in a desktop toolbar: the list after the toolbars is then the third stop of
  // the page, not the twentieth.
  WireToolbars: function () {
    document.querySelectorAll(".Toolbar").forEach(function (toolbar) {
      toolbar.setAttribute("role", "toolbar");
      toolbar.querySelectorAll("button").forEach(function (button) { button.tabIndex = -1; });
      toolbar.addEventListener("focusin", function (event) {
        if (event.target.tagName === "BUTTON") Ordwell.MoveTabStop(event.target, toolbar);
      });
      toolbar.addEventListener("keydown", function (event) {
        var buttons = Ordwell.ToolbarButtons(toolbar);
        var at = buttons.indexOf(event.target);
        if (at < 0) return;
        var next = event.key === "ArrowRight" ? buttons[at + 1]
                 : event.key === "ArrowLeft" ? buttons[at - 1]
                 : event.key === "Home" ? buttons[0]
                 : event.key === "End" ? buttons[buttons.length - 1] : undefined;
        if (next === undefined) return;
        event.preventDefault();
        if (!next) return;
        Ordwell.MoveTabStop(next, toolbar);
        next.focus();
      });
    });
    Ordwell.KeepToolbarStops();
  },

  // The buttons of toolbar that can be used now.
  ToolbarButtons: function (toolbar) {
    return Array.prototype.filter.call(toolbar.querySelectorAll("button"), function (button) {
      return !button.disabled && button.offsetParent !== null;
    });
  },

  // A toolbar whose stop is on a button just disabled (or that has none yet) gets it back on
  // its first usable button, so that Tab still reaches it.
  KeepToolbarStops: function () {
    document.querySelectorAll(".Toolbar").forEach(function (toolbar) {
      var stop = toolbar.querySelector("[tabindex='0']");
      if (stop && !stop.disabled) return;
      var first = Ordwell.ToolbarButtons(toolbar)[0];
      if (first) Ordwell.MoveTabStop(first, toolbar);
    });
  },

  // Entries are reachable by keyboard: Tab to the list, arrows to move, Enter to open. The
  // list listens for all its entries, and an entry gets its tab stop and role only when it
  // needs them, so a list of thousands costs nothing at load.
  WireList: function (onOpen, onDelete) {
    var list = document.querySelector("ul.List");
    if (!list) return;
    var entryOf = function (node) {
      while (node && node.parentNode !== list) node = node.parentNode;
      return node;
    };
    var shown = function () {
      return Ordwell.Entries().filter(function (entry) { return entry.offsetParent !== null; });
    };
    if (list.firstElementChild) Ordwell.MoveTabStop(list.firstElementChild);
    Ordwell.MarkOptions(list);
    list.addEventListener("mousedown", function (event) {
      var entry = entryOf(event.target);
      if (entry) Ordwell.MoveTabStop(entry);
    });
    list.addEventListener("focusin", function (event) {
      var entry = event.target;
      // A pointer's click chooses by itself, with its Ctrl or Shift; coming back to the list
      // keeps what is chosen.
      if (entry.parentNode === list && entry.id && !Ordwell.Pointing &&
          !entry.classList.contains("Selected"))
        entry.click();
    });
    list.addEventListener("keydown", function (event) {
      var entry = event.target;
      // Keys typed on a button inside the entry are the button's.
      if (entry.parentNode !== list) return;
      // Past the entries shown so far: the key is pressed again once the list is whole.
      if (!Ordwell.Fill.Whole() &&
          (event.key === "End" || (event.key === "ArrowDown" && !Ordwell.Step(entry, true)))) {
        event.preventDefault();
        Ordwell.Fill.Then(function () {
          entry.dispatchEvent(new KeyboardEvent("keydown", {
            key: event.key, shiftKey: event.shiftKey, ctrlKey: event.ctrlKey, bubbles: true
          }));
        });
        return;
      }
      var next = null;
      if (event.key === "ArrowDown") next = Ordwell.Step(entry, true);
      else if (event.key === "ArrowUp") next = Ordwell.Step(entry, false);
      else if (event.key === "Home") next = shown()[0];
      else if (event.key === "End") next = shown().pop();
      else if (event.key === " " && event.ctrlKey && entry.id && Ordwell.Multiple()) {
        Ordwell.Select(entry.id.replace(/\d+$/, ""), Ordwell.EntryID(entry), "toggle");
      } else if (event.key === "Enter" || event.key === " ") {
        // The entry under the keyboard is the one meant, selected or not yet.
        entry.click();
        if (entry.id) onOpen(Ordwell.Selected);
      } else if (event.key === "Delete" && entry.id) {
        if (!entry.classList.contains("Selected")) entry.click();
        onDelete();
      } else {
        return;
      }
      event.preventDefault();
      if (next) {
        // Shift with an arrow widens the choice where several entries can be chosen.
        var widen = event.shiftKey && next.id && Ordwell.Multiple();
        if (widen) Ordwell.Select(next.id.replace(/\d+$/, ""), Ordwell.EntryID(next), "range");
        Ordwell.MoveTabStop(next);
        next.focus();
        if (!widen && next.id && Ordwell.Chosen.length > 1) next.click();
      }
    });
    document.addEventListener("mousedown", function () { Ordwell.Pointing = true; }, true);
    document.addEventListener("mouseup", function () { Ordwell.Pointing = false; }, true);
    document.addEventListener("keydown", function (event) {
      if (event.key !== "Escape") return;
      document.querySelectorAll(".AddPanel").forEach(function (panel) { panel.hidden = true; });
    });
  }
};

/* A long page is answered with its first screen; the rest, kept by the window, is asked for at
   once and added after the first paint, a slice at a time, each slice a few milliseconds, so
   that the page answers while it fills. What needs every entry waits for them (Then); once
   the rest has come, that adds all that is left at once. */
Ordwell.Fill = {
  Done: true,
  Painted: false,
  Slices: null,  // the markup still to add, once it has come
  Budget: 20,  // milliseconds of adding per frame
  Waiting: [],

  // Holder names its rest by data-rest; Cut makes the rest's text into slices, Add puts one
  // in, End runs after the last.
  Start: function (holder, cut, add, end) {
    var number = holder && holder.getAttribute("data-rest");
    if (!number) return;
    var fill = Ordwell.Fill;
    fill.Done = false;
    fill.Add = add;
    fill.End = function () {
      holder.removeAttribute("data-rest");
      end();
    };
    fetch(Ordwell.Url("GetPageRest", { Page: number })).then(function (response) {
      // Nothing kept for this page any more (another was built since): it is read again.
      if (response.status === 204) return location.reload();
      return response.text().then(function (text) {
        fill.Slices = cut(text);
        if (fill.Waiting.length) fill.Finish();
        else if (fill.Painted) fill.Step();
      });
    }).catch(function () {
      // The page is being left.
    });
    // The first screen is drawn before the first slice goes in; a page not shown gets no
    // frames, and goes on all the same.
    var painted = function () {
      if (fill.Painted) return;
      fill.Painted = true;
      if (fill.Slices) fill.Step();
    };
    requestAnimationFrame(function () { setTimeout(painted, 0); });
    setTimeout(painted, 200);
  },

  // Each step adds entries for Budget milliseconds, then lets the page draw them: a slow
  // frame does not make the next slice larger, so frames stay short however long the list.
  Step: function () {
    var fill = Ordwell.Fill;
    if (fill.Done) return;
    var started = performance.now();
    do fill.Add(fill.Slices.shift());
    while (fill.Slices.length && performance.now() - started < fill.Budget);
    if (!fill.Slices.length) return fill.Finish();
    // After the next frame; a page that gets no frames (not shown) goes on all the same.
    var step = fill.Steps = (fill.Steps || 0) + 1;
    var next = function () {
      if (fill.Steps === step) fill.Step();
    };
    requestAnimationFrame(function () { setTimeout(next, 0); });
    setTimeout(next, 250);
  },

  // Adds what is left, then runs what waited for it.
  Finish: function () {
    var fill = Ordwell.Fill;
    if (fill.Done) return;
    while (fill.Slices.length) fill.Add(fill.Slices.shift());
    fill.Done = true;
    fill.End();
    performance.mark("ListFilled");
    var waiting = fill.Waiting;
    fill.Waiting = [];
    waiting.forEach(function (run) { run(); });
  },

  // Whether every entry is in the page: none is still to come, nor named by the page
  // before its script started the fill.
  Whole: function () {
    return Ordwell.Fill.Done && !document.querySelector("[data-rest]");
  },

  // Runs run once every entry is in the page: at once when they are.
  Then: function (run) {
    var fill = Ordwell.Fill;
    if (fill.Whole()) return run();
    fill.Waiting.push(run);
    if (fill.Slices) fill.Finish();
  }
};

// The rest's text in slices of a few entries each, every slice ending after an entry.
Ordwell.Fill.Cut = function (text) {
  var slices = [], at = 0;
  while (at < text.length) {
    var end = at;
    for (var count = 0; count < 20 && end >= 0; count++) {
      end = text.indexOf("</li>", end);
      if (end >= 0) end += 5;
    }
    if (end < 0) end = text.length;
    slices.push(text.slice(at, end));
    at = end;
  }
  return slices;
};

// The text that ended the rest and the holder's own end (tail) are one text, as in a page
// sent whole.
Ordwell.Fill.JoinTail = function (tail) {
  var before = tail.previousSibling;
  if (before && before.nodeType === Node.TEXT_NODE) {
    before.appendData(tail.data);
    tail.remove();
  }
};

// The items page's rest: its entries, each with the separator before it, added where the
// list ends.
Ordwell.FillList = function () {
  var list = document.querySelector("ul.List");
  if (!list) return;
  var tail = list.lastChild, box = document.createElement("template");
  Ordwell.Fill.Start(list, Ordwell.Fill.Cut, function (markup) {
    box.innerHTML = markup;
    for (var entry = box.content.firstElementChild; entry; entry = entry.nextElementSibling)
      entry.setAttribute("role", "option");
    list.insertBefore(box.content, tail);
  }, function () { Ordwell.Fill.JoinTail(tail); });
};

// The search results' rest. Each slice goes on inside the list of items it was cut in, in its
// version's section, in its product's: it is read with those three opened again, and each
// part joined to the one it goes on.
Ordwell.FillResults = function () {
  var results = document.querySelector("main.SearchResults");
  if (!results || !results.hasAttribute("data-rest")) return;
  // The page's own end was read into the list the first screen ends in: it goes after them.
  var cut = results.lastElementChild.lastElementChild.lastElementChild;
  var tail = results.appendChild(cut.lastChild), box = document.createElement("template");
  // Moves the nodes of from to the end of into (before tail), the text where they meet as one.
  var move = function (from, into, before) {
    var last = before ? before.previousSibling : into.lastChild, first = from.firstChild;
    if (last && first && last.nodeType === Node.TEXT_NODE && first.nodeType === Node.TEXT_NODE) {
      last.appendData(first.data);
      first.remove();
    }
    var nodes = document.createDocumentFragment();
    while (from.firstChild) nodes.appendChild(from.firstChild);
    into.insertBefore(nodes, before || null);
  };
  var join = function (from, into, before, depth) {
    if (depth > 0) {
      var goesOn = from.firstElementChild;
      join(goesOn, before ? before.previousElementSibling : into.lastElementChild, null, depth - 1);
      goesOn.remove();
    }
    move(from, into, before);
  };
  Ordwell.Fill.Start(results, Ordwell.Fill.Cut, function (markup) {
    box.innerHTML = "<section><section><ul>" + markup;
    join(box.content, results, tail, 3);
  }, function () { Ordwell.Fill.JoinTail(tail); });
};

document.addEventListener("DOMContentLoaded", Ordwell.WireToolbars);

/* Both pages. */

function AddSoftware() { Ordwell.Call("AddSoftware"); }
function BackUp() { Ordwell.Call("BackUp"); }
function GetHelp() { Ordwell.Call("GetHelp"); }
function Export() { Ordwell.Call("Export", Ordwell.OfSoftware()); }
function ReleaseNotes() { Ordwell.Call("ReleaseNotes", Ordwell.OfSoftware()); }
function ListVersions() { Ordwell.Go("GetSoftwareVersion", Ordwell.OfSoftware()); }

/* The versions page. */

function ListItems(versionId) {
  Ordwell.Go("GetSoftwareVersionItem", Ordwell.OfVersion(versionId));
}

function SelectedVersion(versionId) { Ordwell.Select("Version", versionId); }

function DisplayAddVersion() { Ordwell.ShowPanel("AddVersionPanel", "edtVersionString"); }

function EditVersion() {
  if (!Ordwell.Selected) return;
  // A stored edit loads the page again.
  Ordwell.Changing = true;
  Ordwell.Call("EditVersion", Ordwell.OfVersion(Ordwell.Selected));
}

function DeleteVersion() {
  if (!Ordwell.Selected) return;
  var entry = document.getElementById("Version" + Ordwell.Selected);
  var note = entry ? entry.getAttribute("data-delete-note") : null;
  if (!confirm('Delete the version "' + Ordwell.SelectedText("Version", ["VersionString", "VersionName"]) + '"?' +
               (note ? "\n" + note : "")))
    return;
  Ordwell.Change("DeleteVersion", Ordwell.OfVersion(Ordwell.Selected));
}

/* The items page. */

function SelectedItem(itemId) { Ordwell.Select("Items", itemId, Ordwell.ModeOf(window.event)); }

function DisplayAddItems() { Ordwell.ShowPanel("AddItemPanel", "edtSortDescription"); }

// The window's key for a new item: the add form, on the page that has one.
Ordwell.NewItem = function () {
  if (document.getElementById("AddItemPanel")) DisplayAddItems();
};

// The type filter the page was asked for (none: all types), shown as the pressed button.
function MarkItemTypeFilter() {
  var current = Ordwell.TypeFilter();
  document.querySelectorAll("[data-item-type]").forEach(function (button) {
    button.setAttribute("aria-pressed", button.getAttribute("data-item-type") === current ? "true" : "false");
  });
}

function ShowItemType(itemType) {
  var params = Ordwell.OfVersion();
  Ordwell.Go("GetSoftwareVersionItem",
             itemType === undefined ? params : Object.assign(params, { ItemType: itemType }));
}

function EditItem() {
  if (!Ordwell.Selected) return;
  // A stored edit loads the page again.
  Ordwell.Changing = true;
  Ordwell.Call("EditItem", Ordwell.OfItem(Ordwell.Selected));
}

function DeleteItem() {
  if (!Ordwell.Selected) return;
  if (Ordwell.Chosen.length > 1) {
    if (!confirm("Delete " + Ordwell.Chosen.length + " items?")) return;
    Ordwell.Change("DeleteItems", Ordwell.OfChosen());
    return;
  }
  if (!confirm('Delete the item "' + Ordwell.SelectedText("Items", ["SortDescription"]) + '"?')) return;
  Ordwell.Change("DeleteItem", Ordwell.OfItem(Ordwell.Selected));
}

function UpdateItemStatus(itemId, action) {
  Ordwell.Change("UpdateItemStatus", Object.assign(Ordwell.OfItem(itemId), { action: action }));
}

function MakeNeed(itemId) { UpdateItemStatus(itemId, 1); }
function MakeBug(itemId) { UpdateItemStatus(itemId, 2); }
function MakeFixed(itemId) { UpdateItemStatus(itemId, 3); }
function MakeProcessing(itemId) { UpdateItemStatus(itemId, 4); }
function MakeWaiting(itemId) { UpdateItemStatus(itemId, 5); }
function MakeFinished(itemId) { UpdateItemStatus(itemId, 6); }

/* The recover page: each group of rows left behind by a deleted product or version. */

function RecoverOwner(softwareId, versionId) {
  return versionId < 0 ? { SoftwareID: softwareId }
                       : { SoftwareID: softwareId, VersionID: versionId };
}

function RestoreOrphans(softwareId, versionId) {
  Ordwell.Go("RestoreOrphans", RecoverOwner(softwareId, versionId));
}

function DeleteOrphans(softwareId, versionId, versions, items) {
  var what = versionId < 0 ? "product " + softwareId : "version " + versionId;
  var rows = (versions ? versions + (versions === 1 ? " version and " : " versions and ") : "") +
             items + (items === 1 ? " item" : " items");
  if (!confirm("Delete the " + rows + " left by " + what + "? Edit > Undo can take it back."))
    return;
  Ordwell.Go("DeleteOrphans", RecoverOwner(softwareId, versionId));
}

/* The bar shown after a delete: takes that delete back, unless something came after it; the
   list comes back to the place it was left at. */

function UndoDeleted(step) {
  Ordwell.Change("Undo", Object.assign(Ordwell.OfVersion(), { Step: step }));
}

/* Search. */

// The items page opened from a search result ("#Items<ID>"): that entry is selected and
// scrolled into view, and keeps the keyboard.
function SelectItemFromHash() {
  var match = /^#Items(\d+)$/.exec(Ordwell.Address().hash);
  if (!match) return;
  var entry = document.getElementById("Items" + match[1]);
  // An entry after the first screen comes with the rest of the list.
  if (!entry && !Ordwell.Fill.Whole()) return Ordwell.Fill.Then(SelectItemFromHash);
  if (!entry) return;
  Ordwell.MoveTabStop(entry);
  SelectedItem(Number(match[1]));
  entry.scrollIntoView({ block: "center" });
  entry.focus({ preventScroll: true });
}

// The results page: the first item has the keyboard, so Enter opens it; the arrows move
// between items, past the first screen once the rest is in.
function WireSearchResults() {
  var results = document.querySelector("main.SearchResults");
  if (!results) return;
  results.addEventListener("keydown", function (event) {
    var hit = event.target;
    var down = event.key === "ArrowDown";
    if (!hit.matches("a.SearchHit") || !(down || event.key === "ArrowUp")) return;
    var hits = Array.prototype.slice.call(results.querySelectorAll("a.SearchHit"));
    var next = hits[hits.indexOf(hit) + (down ? 1 : -1)];
    if (!next && down && !Ordwell.Fill.Whole()) {
      event.preventDefault();
      Ordwell.Fill.Then(function () {
        hit.dispatchEvent(new KeyboardEvent("keydown", { key: event.key, bubbles: true }));
      });
      return;
    }
    if (!next) return;
    event.preventDefault();
    next.focus();
  });
  var first = results.querySelector("a.SearchHit");
  if (first) first.focus();
}
