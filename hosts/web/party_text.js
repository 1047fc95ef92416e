// The party's text below the canvas: shown as text, its web addresses (http, https) and mail
// addresses as links and nothing else as markup; lines of box drawing and tables kept whole in
// blocks of their own (the rest wraps to the screen); words spaced out a letter apart read
// joined by screen readers; and the party's name from it for the title.
"use strict";

window.qv7Party = (function () {
  // An address runs to a space or a character that cannot be in one; the punctuation of the
  // sentence around it is not part of it.
  const kAddress = /\b(?:https?:\/\/[^\s<>"]+|mailto:[^\s<>"]+|[\w.+-]+@[\w-]+(?:\.[\w-]+)+)/giu;
  const kTrailing = /[.,;:!?'")\]}>]+$/u;
  // Capitals one space apart, words more: "P O L A R   2 0 2 7" (three letters at least), after
  // what is no letter (held in the first group: no look-behind, which Safari before 16.4
  // cannot parse).
  const kSpaced = /(^|[^\p{L}\p{N}])([\p{Lu}\p{N}](?: [\p{Lu}\p{N}]){2,}(?: {2,}[\p{Lu}\p{N}](?: [\p{Lu}\p{N}])*)*)(?![\p{L}\p{N}])/gu;
  // A line that is drawn rather than written: box drawing and blocks, or columns of a table
  // (two spaces or more between words, not after a sentence's end).
  const kWhole = /[\u2500-\u259f]|[^\s.!?] {2,}\S/u;

  // "P O L A R   2 0 2 7" as it is read: "POLAR 2027".
  function joined(spaced) {
    return spaced.replace(/ {2,}/g, "\0").replace(/ /g, "").replace(/\0/g, " ");
  }

  // Appends `text` to `element`: text nodes, links for the addresses, and the spaced words
  // shown as they are but read joined.
  function fill(element, text) {
    let from = 0;
    const plain = (end) => {
      const part = text.slice(from, end);
      let at = 0;
      for (const match of part.matchAll(kSpaced)) {
        const start = match.index + match[1].length;
        if (start > at) element.append(part.slice(at, start));
        const shown = document.createElement("span");
        shown.setAttribute("aria-hidden", "true");
        shown.textContent = match[2];
        const read = document.createElement("span");
        read.className = "joined";
        read.textContent = joined(match[2]);
        element.append(shown, read);
        at = start + match[2].length;
      }
      if (at < part.length) element.append(part.slice(at));
    };
    for (const match of text.matchAll(kAddress)) {
      const address = match[0].replace(kTrailing, "");
      plain(match.index);
      const link = document.createElement("a");
      link.href = /^(https?|mailto):/i.test(address) ? address : "mailto:" + address;
      link.rel = "noopener";
      link.textContent = address;
      element.append(link);
      from = match.index + address.length;
    }
    plain(text.length);
  }

  // Fills `element` with `text`, each run of whole lines in a block of its own.
  function show(element, text) {
    element.textContent = "";
    const lines = text.match(/[^\n]*\n|[^\n]+$/g) || [];
    for (let i = 0; i < lines.length;) {
      const whole = kWhole.test(lines[i]);
      let j = i + 1;
      while (j < lines.length && kWhole.test(lines[j]) === whole) ++j;
      const chunk = lines.slice(i, j).join("");
      if (whole) {
        const block = document.createElement("span");
        block.className = "whole";
        fill(block, chunk);
        element.append(block);
      } else {
        fill(element, chunk);
      }
      i = j;
    }
  }

  // The text as it reads: the spaced words joined (what a screen reader hears, and the title).
  function read(text) {
    return text.replace(kSpaced, (match, before, spaced) => before + joined(spaced));
  }

  // The first line of `text` that has letters, read as a screen reader does, without the frame
  // or symbols around it and its spaces as one, or "" when none has.
  function title(text) {
    const line = text.split("\n").find((l) => /\p{L}/u.test(l));
    return line ? read(line).replace(/^[^\p{L}\p{N}\p{P}]+|[^\p{L}\p{N}\p{P}]+$/gu, "")
      .replace(/\s+/gu, " ") : "";
  }

  return { show, title };
})();
