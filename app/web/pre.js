// The page's side of the browser build, run before the game's main() (linked with --pre-js,
// so `Module`, `FS` and `IDBFS` are the game's own). app/WebPlatform.cpp calls the
// `Module.rappel*` functions below; the page (index.html) may set `Module.onFirstFrame`
// and `Module.onRunEnded`.

// --- Pixel ratio ----------------------------------------------------------------------------
// Phones report ratios of 3 and more. Past 2 the extra pixels are fill work the GPU pays
// every frame for detail nobody sees on a hand-held screen, so the game's drawing buffer is
// sized at most twice the canvas's CSS size (SDL reads the ratio through devicePixelRatio,
// at start and on every resize; the CSS size, and so the layout, is untouched).
(function capPixelRatio() {
  var maxRatio = 2;
  var real = Object.getOwnPropertyDescriptor(window, 'devicePixelRatio') ||
             Object.getOwnPropertyDescriptor(Window.prototype, 'devicePixelRatio');
  if (!real || !real.get || !real.configurable) return;
  Object.defineProperty(window, 'devicePixelRatio', {
    configurable: true,
    get: function () { return Math.min(real.get.call(window), maxRatio); },
  });
})();

// --- Saves --------------------------------------------------------------------------------
// The store's folder is kept in IndexedDB. It is read back before main() runs, so the game
// starts with the last session's saves; each save is written back at once.
Module['preRun'] = [].concat(Module['preRun'] || [], function mountSaves() {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('rappel-saves');
  FS.syncfs(true, function (error) {
    // Without IndexedDB (some private windows) the game still runs; its saves last until
    // the page is closed.
    if (error) console.error('rappel: saves could not be read from IndexedDB:', error);
    removeRunDependency('rappel-saves');
  });
});

// One tab owns the saves: two tabs would each write back their own copy, the last one
// winning. The first tab takes a Web Lock and keeps it while it lives; a later tab plays
// without saving (the store asks Module.rappelOwnsSaves, as a second desktop copy finds the
// save folder locked). Without Web Locks every tab saves.
Module['preRun'].push(function lockSaves() {
  if (!(typeof navigator === 'object' && navigator.locks && navigator.locks.request)) return;
  addRunDependency('rappel-saves-lock');
  navigator.locks.request('rappel-saves', { ifAvailable: true }, function (lock) {
    Module['rappelOwnsSaves'] = !!lock;
    removeRunDependency('rappel-saves-lock');
    return lock ? new Promise(function () {}) : undefined;
  });
});

// One write to IndexedDB at a time: a save made while one is under way asks for one more,
// which then carries every save made in between.
var rappelSaves = { writing: false, again: false };
Module['rappelPersistSaves'] = function () {
  // A tab that does not own the saves never writes back (it would undo the owner's saves).
  if (Module['rappelOwnsSaves'] === false) return;
  if (rappelSaves.writing) {
    rappelSaves.again = true;
    return;
  }
  rappelSaves.writing = true;
  FS.syncfs(false, function (error) {
    rappelSaves.writing = false;
    if (error) console.error('rappel: saves could not be written to IndexedDB:', error);
    if (rappelSaves.again) {
      rappelSaves.again = false;
      Module['rappelPersistSaves']();
    }
  });
};
// What the running game keeps under `key` in its store (null when it has no such key).
Module['rappelSavedValue'] = function (key) {
  return ccall('rappel_saved_value', 'string', ['string'], [key]);
};

// --- Input files ----------------------------------------------------------------------------
// Files named by the page's address (a script, a recording to replay), as
// Module.rappelDownloads = { '/input/replay': 'https://.../run.rec' }, downloaded before main().
Module['preRun'].push(function downloadInputs() {
  var downloads = Module['rappelDownloads'] || {};
  Object.keys(downloads).forEach(function (file) {
    var id = 'rappel-download ' + file;
    addRunDependency(id);
    fetch(downloads[file])
      .then(function (response) {
        if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
        return response.arrayBuffer();
      })
      .then(function (data) {
        FS.mkdirTree(file.substring(0, file.lastIndexOf('/')));
        FS.writeFile(file, new Uint8Array(data));
      })
      // The game then reports the missing file by its own name.
      .catch(function (error) { console.error('rappel: could not download ' + downloads[file] + ': ' + error); })
      .finally(function () { removeRunDependency(id); });
  });
});

// --- Frames -------------------------------------------------------------------------------
// Frames presented and the time spent stepping them (milliseconds of main-thread work; the
// GPU's share runs later, elsewhere).
Module['rappelStats'] = { frames: 0, stepMs: 0, firstFrameAt: 0, endedWith: null };
Module['rappelFrame'] = function (stepMs) {
  var stats = Module['rappelStats'];
  stats.frames++;
  stats.stepMs += stepMs;
  if (stats.frames === 1) {
    stats.firstFrameAt = performance.now();
    if (Module['onFirstFrame']) Module['onFirstFrame']();
  }
};
Module['rappelEnded'] = function (status) {
  Module['rappelStats'].endedWith = status;
  if (Module['onRunEnded']) Module['onRunEnded'](status);
};
