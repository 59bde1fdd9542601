// Page script of the Ordwell pages. Every command is a "client://Ordwell/" address, built by
// Ordwell.Url only: list and change commands navigate (their answer sends the page on),
// commands that open a window of the program are called in the background so the page stays
// as it is.
"use strict";

var Ordwell = {
  Base: "client://Ordwell/",
  Selected: 0,

  // The address of a command, with params ({ name: value }, in their order) as its query.
  Url: function (command, params) {
    var query = Object.keys(params || {}).map(function (name) {
      return name + "=" + encodeURIComponent(params[name]);
    }).join("&");
    return Ordwell.Base + command + (query ? "?" + query : "");
  },

  Go: function (command, params) {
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

  Entries: function () {
    return Array.prototype.slice.call(document.querySelectorAll("ul.List > li"));
  },

  // Marks the entry "<prefix><id>" as the selected one and enables the commands that need it.
  Select: function (prefix, id) {
    Ordwell.Selected = id;
    Ordwell.Entries().forEach(function (entry) {
      var selected = entry.id === prefix + id;
      entry.classList.toggle("Selected", selected);
      entry.setAttribute("aria-selected", selected ? "true" : "false");
    });
    document.querySelectorAll("[data-needs-selection]").forEach(function (button) {
      button.disabled = !id;
    });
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

  SendAddForm: function (form) {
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

  // Entries are reachable by keyboard: Tab to the list, arrows to move, Enter to open.
  WireList: function (onOpen, onDelete) {
    var entries = Ordwell.Entries();
    entries.forEach(function (entry, index) {
      entry.tabIndex = index === 0 ? 0 : -1;
      entry.setAttribute("role", "option");
      entry.addEventListener("focus", function () {
        if (entry.id) entry.click();
      });
      entry.addEventListener("keydown", function (event) {
        // Keys typed on a button inside the entry are the button's.
        if (event.target !== entry) return;
        var next = null;
        if (event.key === "ArrowDown") next = entries[index + 1];
        else if (event.key === "ArrowUp") next = entries[index - 1];
        else if (event.key === "Home") next = entries[0];
        else if (event.key === "End") next = entries[entries.length - 1];
        else if (event.key === "Enter" || event.key === " ") {
          // The entry under the keyboard is the one meant, selected or not yet.
          entry.click();
          if (entry.id) onOpen(Ordwell.Selected);
        } else if (event.key === "Delete" && entry.id) {
          entry.click();
          onDelete();
        } else {
          return;
        }
        event.preventDefault();
        if (next) {
          entry.tabIndex = -1;
          next.tabIndex = 0;
          next.focus();
        }
      });
    });
    document.addEventListener("keydown", function (event) {
      if (event.key !== "Escape") return;
      document.querySelectorAll(".AddPanel").forEach(function (panel) { panel.hidden = true; });
    });
  }
};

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
  Ordwell.Call("EditVersion", Ordwell.OfVersion(Ordwell.Selected));
}

function DeleteVersion() {
  if (!Ordwell.Selected) return;
  if (!confirm('Delete the version "' + Ordwell.SelectedText("Version", ["VersionString", "VersionName"]) + '"?'))
    return;
  Ordwell.Go("DeleteVersion", Ordwell.OfVersion(Ordwell.Selected));
}

/* The items page. */

function SelectedItem(itemId) { Ordwell.Select("Items", itemId); }

function DisplayAddItems() { Ordwell.ShowPanel("AddItemPanel", "edtSortDescription"); }

// The type filter the page was asked for (none: all types), shown as the pressed button.
function MarkItemTypeFilter() {
  var match = /[?&]ItemType=([^&#]*)/i.exec(location.href);
  var current = match ? match[1] : "";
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
  Ordwell.Call("EditItem", Ordwell.OfItem(Ordwell.Selected));
}

function DeleteItem() {
  if (!Ordwell.Selected) return;
  if (!confirm('Delete the item "' + Ordwell.SelectedText("Items", ["SortDescription"]) + '"?')) return;
  Ordwell.Go("DeleteItem", Ordwell.OfItem(Ordwell.Selected));
}

function UpdateItemStatus(itemId, action) {
  Ordwell.Go("UpdateItemStatus", Object.assign(Ordwell.OfItem(itemId), { action: action }));
}

function MakeNeed(itemId) { UpdateItemStatus(itemId, 1); }
function MakeBug(itemId) { UpdateItemStatus(itemId, 2); }
function MakeFixed(itemId) { UpdateItemStatus(itemId, 3); }
function MakeProcessing(itemId) { UpdateItemStatus(itemId, 4); }
function MakeWaiting(itemId) { UpdateItemStatus(itemId, 5); }
function MakeFinished(itemId) { UpdateItemStatus(itemId, 6); }

/* Search. */

// The items page opened from a search result ("#Items<ID>"): that entry is selected and
// scrolled into view, and keeps the keyboard.
function SelectItemFromHash() {
  var match = /^#Items(\d+)$/.exec(location.hash);
  var entry = match && document.getElementById("Items" + match[1]);
  if (!entry) return;
  Ordwell.Entries().forEach(function (other) { other.tabIndex = -1; });
  entry.tabIndex = 0;
  SelectedItem(Number(match[1]));
  entry.scrollIntoView({ block: "center" });
  entry.focus({ preventScroll: true });
}

// The results page: the first item has the keyboard, so Enter opens it; the arrows move
// between items.
function WireSearchResults() {
  var hits = Array.prototype.slice.call(document.querySelectorAll("a.SearchHit"));
  hits.forEach(function (hit, index) {
    hit.addEventListener("keydown", function (event) {
      var next = event.key === "ArrowDown" ? hits[index + 1]
               : event.key === "ArrowUp" ? hits[index - 1] : null;
      if (!next) return;
      event.preventDefault();
      next.focus();
    });
  });
  if (hits.length) hits[0].focus();
}
