// The party's text below the canvas: shown as text, its web addresses (http, https) and mail
// addresses as links and nothing else as markup; and the party's name from it for the title.
"use strict";

window.qv7Party = (function () {
  // An address runs to a space or a character that cannot be in one; the punctuation of the
  // sentence around it is not part of it.
  const kAddress = /\b(?:https?:\/\/[^\s<>"]+|mailto:[^\s<>"]+|[\w.+-]+@[\w-]+(?:\.[\w-]+)+)/giu;
  const kTrailing = /[.,;:!?'")\]}>]+$/u;

  // Fills `element` with `text`: text nodes, and links for the addresses in it.
  function show(element, text) {
    element.textContent = "";
    let from = 0;
    for (const match of text.matchAll(kAddress)) {
      const address = match[0].replace(kTrailing, "");
      if (match.index > from) element.append(text.slice(from, match.index));
      const link = document.createElement("a");
      link.href = /^(https?|mailto):/i.test(address) ? address : "mailto:" + address;
      link.rel = "noopener";
      link.textContent = address;
      element.append(link);
      from = match.index + address.length;
    }
    if (from < text.length) element.append(text.slice(from));
  }

  // The first line of `text` that has letters, without the frame or symbols around it and its
  // spaces as one, or "" when none has.
  function title(text) {
    const line = text.split("\n").find((l) => /\p{L}/u.test(l));
    return line ? line.replace(/^[^\p{L}\p{N}\p{P}]+|[^\p{L}\p{N}\p{P}]+$/gu, "")
      .replace(/\s+/gu, " ") : "";
  }

  return { show, title };
})();
