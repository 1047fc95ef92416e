// Touch on the picture, for phones, which have no Space, cursor keys or Esc: a tap is Space (a
// key, in the intro), a swipe up or down is Down or Up (in the viewer: one step a swipe, or one
// a text line dragged), a long press is Esc. The keys go where the keyboard's go (qv7.press).
"use strict";

(function () {
  const kTextLineRows = 16;    // a line of the viewer's text, in rows of the 480
  const kLongPressMs = 600;
  const kMoveSlack = 10;       // CSS pixels a tap may move
  const stage = document.getElementById("stage");
  const canvas = document.getElementById("screen");
  let touch = null;  // { y, moved, steps, long, timer }

  stage.addEventListener("touchstart", (e) => {
    if (e.touches.length !== 1 || e.target.closest("button")) return;
    e.preventDefault();
    const t = {
      x: e.touches[0].clientX, y: e.touches[0].clientY, moved: false, steps: 0, long: false,
    };
    t.timer = setTimeout(() => {
      t.long = true;
      qv7.press("Escape");
    }, kLongPressMs);
    touch = t;
  }, { passive: false });

  stage.addEventListener("touchmove", (e) => {
    if (!touch || touch.long) return;
    e.preventDefault();
    const p = e.touches[0];
    const dy = touch.y - p.clientY;  // up is positive: the text moves up, as Down moves it
    if (Math.abs(dy) > kMoveSlack || Math.abs(p.clientX - touch.x) > kMoveSlack) {
      touch.moved = true;
      clearTimeout(touch.timer);
    }
    const line = (canvas.offsetHeight || stage.offsetHeight) * kTextLineRows / canvas.height;
    const steps = Math.trunc(dy / line);
    for (; touch.steps < steps; ++touch.steps) qv7.press("ArrowDown");
    for (; touch.steps > steps; --touch.steps) qv7.press("ArrowUp");
  }, { passive: false });

  stage.addEventListener("touchend", (e) => {
    if (!touch) return;
    e.preventDefault();
    const t = touch;
    touch = null;
    clearTimeout(t.timer);
    if (t.long) return;
    if (!t.moved) {
      qv7.press("Space");
    } else if (t.steps === 0) {
      const dy = t.y - e.changedTouches[0].clientY;
      if (Math.abs(dy) > kMoveSlack) qv7.press(dy > 0 ? "ArrowDown" : "ArrowUp");
    }
  }, { passive: false });

  stage.addEventListener("touchcancel", () => {
    if (touch) clearTimeout(touch.timer);
    touch = null;
  });
})();
