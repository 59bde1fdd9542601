// The list pages' finding aids: the status filter and the filter buttons' counts, sorting,
// the commands for several chosen items, and the place (filter, sort, choice, scroll) a page
// comes back to after a change. Nothing here runs per entry when a page loads: filters are
// CSS rules on the list's data attributes, counts come with the page, and sorting runs only
// when asked for.
"use strict";

Ordwell.List = function () { return document.querySelector("ul.List"); };

/* Version order: "1.2" < "1.9" < "1.10" < "2.0". Numbers compare by value, words by
   letters regardless of case, a number before a word; a version that is the start of
   another comes first. */
Ordwell.CompareVersions = function (a, b) {
  return Ordwell.ComparePieces(a, b, /\d+|[^\d\s._\-]+/g);
};

// Texts compared piece by piece as Pattern cuts them (runs of digits and the rest).
Ordwell.ComparePieces = function (a, b, pattern) {
  var left = String(a).match(pattern) || [];
  var right = String(b).match(pattern) || [];
  for (var i = 0; i < Math.min(left.length, right.length); i++) {
    var x = left[i], y = right[i];
    var xNumber = /^\d/.test(x), yNumber = /^\d/.test(y);
    var order;
    if (xNumber && yNumber) {
      // By length first: digits beyond what a double holds still compare right.
      x = x.replace(/^0+(?=\d)/, "");
      y = y.replace(/^0+(?=\d)/, "");
      order = x.length - y.length || (x < y ? -1 : x > y ? 1 : 0);
    } else if (xNumber !== yNumber) {
      order = xNumber ? -1 : 1;
    } else {
      x = x.toLowerCase();
      y = y.toLowerCase();
      order = x < y ? -1 : x > y ? 1 : 0;
    }
    if (order) return order < 0 ? -1 : 1;
  }
  if (left.length !== right.length) return left.length < right.length ? -1 : 1;
  return a < b ? -1 : a > b ? 1 : 0;
};

/* Sorting. */

Ordwell.Text = function (entry, className) {
  var part = entry.querySelector("." + className);
  return part ? part.textContent : "";
};

Ordwell.Number = function (entry, name) { return Number(entry.getAttribute(name)); };

// The user's languages first, then the page's; made once, when a list is first sorted. A
// name that is no language tag ("C" under the plain C locale) is passed over.
Ordwell.Collator = function () {
  if (!Ordwell.Collator.made) {
    var languages = (navigator.languages || []).concat([document.documentElement.lang || "en"]);
    Ordwell.Collator.made = new Intl.Collator(languages.filter(function (tag) {
      try {
        return Intl.Collator.supportedLocalesOf([tag]).length > 0;
      } catch (error) {
        return false;
      }
    }), { numeric: true });
  }
  return Ordwell.Collator.made;
};

// What each sort key compares; ties keep the order of the IDs.
Ordwell.SortKeys = {
  id: function () { return 0; },
  type: function (a, b) { return Ordwell.Number(a, "data-type") - Ordwell.Number(b, "data-type"); },
  status: function (a, b) { return Ordwell.Number(a, "data-status") - Ordwell.Number(b, "data-status"); },
  created: function (a, b) { return Ordwell.Number(a, "data-created") - Ordwell.Number(b, "data-created"); },
  // As the user's language orders words (a file manager's order): accents beside their
  // letters ("Über" among the U's), case second, and "Item 9" before "Item 10".
  description: function (a, b) {
    return Ordwell.Collator().compare(Ordwell.Text(a, "SortDescription"), Ordwell.Text(b, "SortDescription"));
  },
  version: function (a, b) {
    return Ordwell.CompareVersions(Ordwell.Text(a, "VersionString").trim(), Ordwell.Text(b, "VersionString").trim());
  },
  start: function (a, b) { return Ordwell.Number(a, "data-start") - Ordwell.Number(b, "data-start"); }
};

Ordwell.Sort = { key: "", descending: false };

// Sorts the list by key; asked again for the same key, the order turns round.
Ordwell.SortBy = function (key, descending) {
  if (descending === undefined) descending = Ordwell.Sort.key === key && !Ordwell.Sort.descending;
  var compare = Ordwell.SortKeys[key];
  if (!compare) return;
  // A list still filling is sorted whole.
  if (!Ordwell.Fill.Whole()) return Ordwell.Fill.Then(function () { Ordwell.SortBy(key, descending); });
  Ordwell.Sort = { key: key, descending: descending };
  var list = Ordwell.List();
  var entries = Array.prototype.filter.call(list.children, function (entry) { return entry.id; });
  entries.sort(function (a, b) {
    var order = compare(a, b) || Ordwell.EntryID(a) - Ordwell.EntryID(b);
    return descending ? -order : order;
  });
  var sorted = document.createDocumentFragment();
  entries.forEach(function (entry) { sorted.appendChild(entry); });
  list.appendChild(sorted);
  document.querySelectorAll("[data-sort]").forEach(function (button) {
    var sorted = button.getAttribute("data-sort") === key;
    button.setAttribute("aria-pressed", sorted ? "true" : "false");
    if (sorted) button.setAttribute("data-direction", descending ? "descending" : "ascending");
    else button.removeAttribute("data-direction");
  });
  Ordwell.Place.Save();
};

/* The status filter and the counts. */

// The type filter is the page's address (Ordwell.TypeFilter); the status filter is the list's
// attribute, which the style sheet hides entries by.
Ordwell.StatusFilter = function () {
  var list = Ordwell.List();
  return list ? list.getAttribute("data-status-filter") || "" : "";
};

// The version's items by type and status, as the page brings them (nine numbers).
Ordwell.Counts = function () {
  var list = Ordwell.List();
  return (list.getAttribute("data-counts") || "").split(" ").map(Number);
};

// The items of type and status ("" for any).
Ordwell.CountOf = function (counts, type, status) {
  var sum = 0;
  for (var t = 0; t < 3; t++)
    for (var s = 0; s < 3; s++)
      if ((type === "" || Number(type) === t) && (status === "" || Number(status) === s)) sum += counts[t * 3 + s] || 0;
  return sum;
};

// Each filter button counts the items the page shows when it is pressed: a type button
// counts that type's items with the status chosen, a status button that status's items of
// the type chosen.
Ordwell.ShowCounts = function () {
  var counts = Ordwell.Counts();
  var type = Ordwell.TypeFilter(), status = Ordwell.StatusFilter();
  var put = function (button, count) {
    var label = button.querySelector(".Count");
    if (label) label.textContent = String(count);
  };
  document.querySelectorAll("[data-item-type]").forEach(function (button) {
    put(button, Ordwell.CountOf(counts, button.getAttribute("data-item-type"), status));
  });
  document.querySelectorAll("[data-status-filter]").forEach(function (button) {
    var own = button.getAttribute("data-status-filter");
    put(button, Ordwell.CountOf(counts, type, own));
    button.setAttribute("aria-pressed", own === status ? "true" : "false");
  });
  var none = document.getElementById("NoneShown");
  if (none) none.hidden = !(Ordwell.CountOf(counts, type, status) === 0 && Ordwell.CountOf(counts, type, "") > 0);
};

Ordwell.ShowStatus = function (status) {
  Ordwell.List().setAttribute("data-status-filter", status);
  // Entries the filter hides are no longer chosen: a command must not reach what is not seen.
  // (A chosen entry stays in view otherwise, so that an item just changed does not vanish
  // from under the pointer.)
  var hidden = Ordwell.Chosen.filter(function (id) {
    var entry = document.getElementById("Items" + id);
    return !entry || (status !== "" && entry.getAttribute("data-status") !== status);
  });
  if (hidden.length) {
    Ordwell.Chosen = Ordwell.Chosen.filter(function (id) { return hidden.indexOf(id) < 0; });
    Ordwell.Select("Items", Ordwell.Chosen.length ? Ordwell.Chosen[Ordwell.Chosen.length - 1] : 0, "keep");
  }
  Ordwell.ShowCounts();
  Ordwell.Place.Save();
};

/* Commands for the chosen items. */

Ordwell.OfChosen = function () {
  return Object.assign(Ordwell.OfVersion(), { ItemIDs: Ordwell.Chosen.join(",") });
};

// Type and status of the chosen items; one item goes as its own buttons do. The window's
// keys for them come here on every page, and only the items page has items to change.
Ordwell.SetChosen = function (action) {
  if (!Ordwell.Chosen.length || !document.querySelector("ul.ItemList")) return;
  if (Ordwell.Chosen.length === 1) UpdateItemStatus(Ordwell.Chosen[0], action);
  else Ordwell.Change("UpdateItemsStatus", Object.assign(Ordwell.OfChosen(), { action: action }));
};

Ordwell.ShowMove = function () {
  if (!Ordwell.Chosen.length) return;
  var count = Ordwell.Chosen.length;
  document.getElementById("MoveWhat").textContent =
    count === 1 ? 'The item "' + Ordwell.SelectedText("Items", ["SortDescription"]) + '"' : count + " items";
  var target = document.getElementById("MoveTarget");
  document.getElementById("MoveButton").disabled = target.options.length === 0;
  document.getElementById("MoveNone").hidden = target.options.length > 0;
  Ordwell.ShowPanel("MovePanel", target.options.length ? "MoveTarget" : "MoveCancel");
};

// In the list of versions, Enter moves and Escape (as for every panel) closes.
Ordwell.WireMove = function () {
  document.getElementById("MoveTarget").addEventListener("keydown", function (event) {
    if (event.key !== "Enter") return;
    event.preventDefault();
    Ordwell.MoveChosen();
  });
  var target = document.getElementById("MoveTarget");
  if (target.options.length) target.selectedIndex = 0;
};

Ordwell.MoveChosen = function () {
  var target = document.getElementById("MoveTarget").value;
  if (!Ordwell.Chosen.length || !target) return;
  Ordwell.Change("MoveItems", Object.assign(Ordwell.OfChosen(), { ToVersionID: target }));
};

/* The place a page comes back to after a change made from it, and after a reload (F5, and
   the Edit menu's undo and redo, which load the page shown again): noted as the page is left,
   one per page (the items page of one version, whatever its type filter, or the versions page
   of one software), for the browsing session. A change's answer loads the page without its
   type filter: the page then goes on to the address it was left at. The scroll is kept as the
   offset of one entry (the current one, else the first in view) from the top of the view:
   entries out of view are laid out by an estimate of their height, so a scroll position
   alone would land on other rows. */
Ordwell.Place = {
  Key: function () {
    return "Ordwell.Place " + (document.querySelector("ul.ItemList")
      ? "Items " + Ordwell.SoftwareID() + " " + Ordwell.VersionID()
      : "Versions " + Ordwell.SoftwareID());
  },

  // The page's address in two: its place, and the step of the undo bar the page shows
  // ("&DeletedStep=N"). A delete's answer shows the bar without naming the step in its
  // address; a page sent on to its place names it there, so that the place shows the bar too.
  // The bar belongs to that one load, so the place leaves the step out.
  Here: function () {
    var bar = document.querySelector(".UndoBar[data-step]");
    return {
      address: location.href.replace(/&DeletedStep=\d+/, ""),
      step: bar ? "&DeletedStep=" + bar.getAttribute("data-step") : ""
    };
  },

  Read: function () {
    try {
      return JSON.parse(sessionStorage.getItem(Ordwell.Place.Key()) || "null");
    } catch (error) {
      return null;
    }
  },

  // The page was loaded again in place rather than opened.
  Reloaded: function () {
    var loads = performance.getEntriesByType("navigation");
    return loads.length > 0 && loads[0].type === "reload";
  },

  // The entry the view is kept by, with its offset from the top of the view: the current
  // entry when it is shown, else the first entry in view. Looked for only as the page is left.
  Anchor: function () {
    var entry = document.getElementById(Ordwell.Place.Prefix() + Ordwell.Selected);
    if (!entry || entry.offsetParent === null) {
      entry = Ordwell.Entries().find(function (one) {
        return one.id && one.offsetParent !== null && one.getBoundingClientRect().bottom > 0;
      });
    }
    return entry ? { id: entry.id, top: entry.getBoundingClientRect().top } : null;
  },

  Prefix: function () { return document.querySelector("ul.ItemList") ? "Items" : "Version"; },

  Save: function (leaving) {
    if (!Ordwell.List()) return;
    var place = {
      address: Ordwell.Place.Here().address,
      status: Ordwell.StatusFilter(),
      sort: Ordwell.Sort,
      chosen: Ordwell.Chosen,
      selected: Ordwell.Selected,
      scroll: window.scrollY,
      anchor: leaving ? Ordwell.Place.Anchor() : null,
      pending: !!(leaving && Ordwell.Changing)
    };
    try {
      sessionStorage.setItem(Ordwell.Place.Key(), JSON.stringify(place));
    } catch (error) {
      // Without storage the page still works; it only forgets its place.
    }
  },

  Restore: function () {
    var place = Ordwell.Place.Read();
    var here = Ordwell.Place.Here();
    if (place && place.pending && !place.redirected && place.address !== here.address) {
      // Once only, so that an address written differently cannot send the page round.
      place.redirected = true;
      try {
        sessionStorage.setItem(Ordwell.Place.Key(), JSON.stringify(place));
      } catch (error) {
        return;
      }
      location.replace(place.address + here.step);
      return;
    }
    // Leaving notes the place; leaving for a change also that it is to be restored.
    window.addEventListener("pagehide", function () { Ordwell.Place.Save(true); });
    // A page opened afresh (from the tree, a link, a search) starts afresh.
    if (!place || !(place.pending || Ordwell.Place.Reloaded())) return;
    // The place may be anywhere in the list: it is taken up once every entry is in.
    Ordwell.Fill.Then(function () { Ordwell.Place.Resume(place); });
  },

  Resume: function (place) {
    if (place.status && document.querySelector("ul.ItemList")) Ordwell.ShowStatus(place.status);
    if (place.sort && place.sort.key) Ordwell.SortBy(place.sort.key, place.sort.descending);
    var prefix = Ordwell.Place.Prefix();
    var chosen = (place.chosen || []).filter(function (id) { return document.getElementById(prefix + id); });
    if (chosen.length) {
      Ordwell.Chosen = chosen;
      var selected = chosen.indexOf(place.selected) >= 0 ? place.selected : chosen[chosen.length - 1];
      Ordwell.Select(prefix, selected, "keep");
      // The keyboard comes back to the list at the current entry, to go on from there; the
      // scroll is the place's own.
      var entry = document.getElementById(prefix + selected);
      Ordwell.MoveTabStop(entry);
      entry.focus({ preventScroll: true });
    }
    Ordwell.Place.Scroll(place, 20, null);
    Ordwell.Place.Save();
  },

  // Scrolls the anchor back to its offset, in this frame and the next Frames - 1: entries
  // that come near the view take their real height only as a frame is drawn, and move it.
  // Once anything else has scrolled the view (a person, a selected entry brought into view),
  // the view is theirs.
  Scroll: function (place, frames, left) {
    if (left !== null && window.scrollY !== left) return;
    var entry = place.anchor && document.getElementById(place.anchor.id);
    if (!entry || entry.offsetParent === null) {
      if (place.scroll) window.scrollTo(0, place.scroll);
      return;
    }
    var off = entry.getBoundingClientRect().top - place.anchor.top;
    if (Math.abs(off) >= 0.5) window.scrollBy(0, off);
    var now = window.scrollY;
    if (frames > 1)
      requestAnimationFrame(function () { Ordwell.Place.Scroll(place, frames - 1, now); });
  }
};

// Escape dismisses the bar that can undo a delete, as it closes the page's panels.
document.addEventListener("keydown", function (event) {
  var bar = document.querySelector(".UndoBar");
  if (event.key === "Escape" && bar) bar.hidden = true;
});
