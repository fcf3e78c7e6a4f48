// The daily level's worker: the game's program (dangle.js, its main not run) makes the level of the
// date it is sent in memory of its own and sends the files back (see dangle-page.js). One date per
// worker; the page ends the worker when the answer has come.
self.onmessage = function (e) {
  if (self.dangleDaily) return;
  self.dangleDaily = { date: String(e.data && e.data.date) };
  self.Module = {};
  importScripts("dangle.js");
};
