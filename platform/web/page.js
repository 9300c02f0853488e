// Starts Korvathel in the page. The game's working folder is /game, holding the preloaded base/; the
// player's files (settings, and whatever else the game keeps beside them) are mirrored into /persist,
// an IndexedDB file system, when the game writes them and when the page is left, and copied back before
// the game starts. URL parameters:
//   script=TEXT     an input script (the --script format) played from the first frame
//   frame-ms=N, seed=N, resolution=WxH, timedemo, mission=N, frames=N   the game's own options
//   messagebox=ANSWER   answers every message box ("ok", "yes", "no", ...) instead of the player
'use strict';

var korvathel = { lines: [], exitCode: null, started: null, firstFrame: null };

(function () {
  var params = new URLSearchParams(window.location.search);
  var args = [];
  if (params.has('script')) args.push('--script', '/game/script.txt');
  ['frame-ms', 'seed', 'resolution', 'mission', 'frames'].forEach(function (name) {
    if (params.has(name)) args.push('--' + name, params.get(name));
  });
  if (params.has('timedemo')) args.push('--timedemo');

  var status = document.getElementById('status');
  // Top-level files of the working folder that are the session's own, not the player's.
  var notKept = /^(output\.html|Shot\d*\.bmp|script\.txt|first-vyr\.cfg|.*\.tmp.*)$/;
  var persisting = false;

  function line(text) {
    korvathel.lines.push(text);
    console.log(text);
  }

  function mirror(from, to, filter) {
    var FS = Module.FS;
    FS.readdir(from).forEach(function (name) {
      if (name === '.' || name === '..' || !filter(name)) return;
      var source = from + '/' + name;
      var stat = FS.stat(source);
      if (!FS.isFile(stat.mode)) return;
      var target = to + '/' + name;
      try {
        if (FS.stat(target).mtime.getTime() === stat.mtime.getTime()) return;
      } catch (e) {}
      FS.writeFile(target, FS.readFile(source));
      FS.utime(target, stat.mtime.getTime(), stat.mtime.getTime());
    });
  }

  // Copies the player's changed files into IndexedDB.
  function persist() {
    if (persisting || !Module.FS) return;
    try {
      mirror('/game', '/persist', function (name) { return !notKept.test(name); });
    } catch (e) {
      line('page: the player\'s files could not be kept: ' + e);
      return;
    }
    persisting = true;
    Module.FS.syncfs(false, function (error) {
      persisting = false;
      if (error) line('page: IndexedDB refused the player\'s files: ' + error);
    });
  }

  window.Module = {
    canvas: document.getElementById('canvas'),
    arguments: args,
    print: line,
    printErr: line,
    // The stored files come back from IndexedDB before the game starts...
    preRun: [function () {
      var FS = Module.FS;
      FS.mkdir('/persist');
      FS.mount(Module.IDBFS, {}, '/persist');
      Module.addRunDependency('persist');
      FS.syncfs(true, function (error) {
        if (error) line('page: no stored settings (' + error + '); starting with the first ones');
        Module.removeRunDependency('persist');
      });
    }],
    // ...and, with base/ loaded too, are put in the working folder.
    onRuntimeInitialized: function () {
      var FS = Module.FS;
      status.textContent = '';
      try {
        mirror('/persist', '/game', function () { return true; });
      } catch (e) {
        line('page: stored settings unreadable: ' + e);
      }
      try {
        FS.stat('/game/vyr.cfg');
      } catch (e) {
        FS.writeFile('/game/vyr.cfg', FS.readFile('/game/first-vyr.cfg'));
      }
      if (params.has('script')) FS.writeFile('/game/script.txt', params.get('script'));
      if (params.has('messagebox')) Module.ENV.VYR_MESSAGEBOX_ANSWER = params.get('messagebox');
      FS.chdir('/game');
      korvathel.started = performance.now();
    },
    setStatus: function (text) { status.textContent = text; },
    onExit: function (code) {
      korvathel.exitCode = code;
      persist();
      line('page: the game ended with status ' + code);
    },
  };
  setInterval(persist, 2000);
  window.addEventListener('pagehide', persist);
  document.addEventListener('visibilitychange', persist);
  document.getElementById('canvas').focus();
})();
