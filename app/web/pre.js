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
  rappelSetAsideUnknownEntries('/save', function () {
    FS.syncfs(true, function (error) {
      // Without IndexedDB (some private windows) the game still runs; its saves last until
      // the page is closed.
      if (error) console.error('rappel: saves could not be read from IndexedDB:', error);
      removeRunDependency('rappel-saves');
    });
  });
});

// The file system's loader stops at the first entry it cannot make (a mode that is neither
// file nor folder, a file without contents, a file in a folder that is not there), and the
// game would then start empty and write that back over the intact rest. Such entries are
// set aside first: kept under "<path>.set-aside-<time>" without the timestamp the loader
// lists entries by, so it never sees them again and they are never deleted.
function rappelSetAsideUnknownEntries(mountpoint, done) {
  var storeName = 'FILE_DATA';  // the file system's own object store
  var request;
  try {
    request = indexedDB.open(mountpoint);
  } catch (e) {
    return done();
  }
  request.onerror = function (e) { e.preventDefault(); done(); };
  request.onupgradeneeded = function (e) {
    // No saves yet: leave the database for the file system to create as it wants it.
    e.target.transaction.abort();
  };
  request.onsuccess = function () {
    var db = request.result;
    if (!db.objectStoreNames.contains(storeName)) {
      db.close();
      return done();
    }
    var transaction = db.transaction(storeName, 'readwrite');
    var store = transaction.objectStore(storeName);
    var entries = {};
    store.openCursor().onsuccess = function (event) {
      var cursor = event.target.result;
      if (cursor) {
        entries[cursor.key] = cursor.value;
        cursor.continue();
        return;
      }
      Object.keys(entries).sort().forEach(function (path) {
        var why = rappelUnusableEntry(path, entries[path], entries, mountpoint);
        if (!why) return;
        var aside = path + '.set-aside-' + new Date().toISOString();
        var kept = Object.assign({}, entries[path]);
        kept.setAsideFrom = path;
        kept.setAsideBecause = why;
        kept.setAsideTimestamp = kept.timestamp;
        delete kept.timestamp;
        store.put(kept, aside);
        store.delete(path);
        console.warn('rappel: a saved entry ' + path + ' could not be loaded (' + why + '); kept as ' + aside);
      });
    };
    transaction.oncomplete = function () { db.close(); done(); };
    transaction.onerror = transaction.onabort = function (e) {
      if (e && e.preventDefault) e.preventDefault();
      db.close();
      done();
    };
  };
}

// Why the file system's loader would refuse `entry` (empty when it would load it).
function rappelUnusableEntry(path, entry, entries, mountpoint) {
  if (!entry || typeof entry !== 'object') return 'not an entry';
  if (!('timestamp' in entry)) return '';  // not listed by the loader: never read
  if (!(entry.timestamp instanceof Date) || isNaN(entry.timestamp.getTime())) return 'no valid time';
  var mode = entry.mode;
  if (typeof mode !== 'number') return 'no mode';
  var type = mode & 61440;  // S_IFMT
  var folder = type === 16384;  // S_IFDIR
  var file = type === 32768;  // S_IFREG
  if (!folder && !file) return 'mode ' + mode.toString(8) + ' is neither a file nor a folder';
  if (file && !(ArrayBuffer.isView(entry.contents) || Array.isArray(entry.contents))) return 'a file without contents';
  if (typeof path !== 'string' || path.indexOf(mountpoint + '/') !== 0) return path === mountpoint ? '' : 'outside ' + mountpoint;
  var parent = path.substring(0, path.lastIndexOf('/'));
  if (parent !== mountpoint && !(entries[parent] && (entries[parent].mode & 61440) === 16384 &&
                                 !rappelUnusableEntry(parent, entries[parent], entries, mountpoint)))
    return 'its folder ' + parent + ' is not saved';
  return '';
}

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

// --- Link options -------------------------------------------------------------------------
// A link may carry only what a player or a designer needs: ?level=12&bot&seed=3&lang=fr
// becomes --level 12 --bot --seed 3 --lang fr (?render-scale=0.75 holds a scale, for a
// look at the page drawn smaller). Each value is checked; anything else (an unknown option,
// a bad value) is left out with a warning, and the game starts as if it were not there. No
// option from a link names a file of the game: a link could otherwise have the game write
// over the player's save (?record=/save/save.json). A recording to replay is an address
// beside the page, downloaded to a fixed file before main().
var rappelLinkOptions = {
  level: /^[1-9][0-9]{0,5}$/,  // levels 1 to 999999
  seed: /^[0-9]{1,15}$/,  // exact in a JavaScript number
  bot: '',  // a switch: no value
  'bot-skill': /^(careful|careless)$/,
  lang: /^([a-z]{2,3}(-[A-Z]{2})?|x-pseudo)$/,
  'render-scale': /^(auto|1|0\.875|0\.75)$/,  // the scale's own steps
  replay: 'address',
};
var rappelReplayFile = '/input/replay';

// The game's arguments for `search` (location.search) and the files to download for them
// ({ '/input/replay': address }), relative to the page at `base`.
function rappelArgumentsFromLink(search, base) {
  var result = { arguments: [], downloads: {}, refused: [] };
  var seen = {};
  new URLSearchParams(search).forEach(function (value, key) {
    var rule = Object.prototype.hasOwnProperty.call(rappelLinkOptions, key) ? rappelLinkOptions[key] : undefined;
    var refuse = function (why) { result.refused.push(key + (value === '' ? '' : '=' + value) + ': ' + why); };
    if (rule === undefined) return refuse('not an option a link may give');
    if (seen[key]) return refuse('given twice');
    seen[key] = true;
    if (rule === '') {
      if (value !== '' && value !== '1' && value !== 'true') return refuse('a switch takes no value');
      result.arguments.push('--' + key);
    } else if (rule === 'address') {
      // Only a file served beside the page: same origin, a plain path (no query, no "..").
      var address;
      try { address = new URL(value, base); } catch (e) { return refuse('not an address'); }
      if (address.origin !== new URL(base).origin || !/^\/[A-Za-z0-9_\-\/.]+\.rec$/.test(address.pathname) ||
          address.pathname.indexOf('..') >= 0 || address.search || address.hash)
        return refuse('not a recording (.rec) served beside the page');
      result.downloads[rappelReplayFile] = address.href;
      result.arguments.push('--' + key, rappelReplayFile);
    } else {
      if (!rule.test(value)) return refuse('not a valid value');
      result.arguments.push('--' + key, value);
    }
  });
  return result;
}

if (typeof location === 'object' && location.search) {
  (function readLink() {
    var link = rappelArgumentsFromLink(location.search, location.href);
    link.refused.forEach(function (what) { console.warn('rappel: link option left out: ' + what); });
    Module['arguments'] = link.arguments;
    Module['rappelDownloads'] = link.downloads;
  })();
}

// --- Input files ----------------------------------------------------------------------------
// The files a link names by address (a recording to replay), as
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
