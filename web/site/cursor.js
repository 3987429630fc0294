'use strict';
// The grid cursor's blink, run in a worker that draws the cursor's canvas:
// the canvas's frames go from here straight to the browser's compositor, so
// that a cursor blinking at a prompt costs the page's own threads nothing.
// page.js sends the canvas once, then with each move the cursor's colour
// and its blink: { colour, milliseconds }, shown at once, then every so many
// milliseconds hidden or shown again; 0 milliseconds holds it shown.

let canvas = null;
let blinkTimer = 0;

function draw(colour) {
  const context = canvas.getContext('2d');
  context.clearRect(0, 0, canvas.width, canvas.height);
  if (colour === null) return;
  context.fillStyle = colour;
  context.fillRect(0, 0, canvas.width, canvas.height);
}

self.addEventListener('message', ({ data }) => {
  if (data.canvas) {
    canvas = data.canvas;
    return;
  }
  clearInterval(blinkTimer);
  draw(data.colour);
  if (data.milliseconds === 0) return;
  let shown = true;
  blinkTimer = setInterval(() => {
    shown = !shown;
    draw(shown ? data.colour : null);
  }, data.milliseconds);
});
