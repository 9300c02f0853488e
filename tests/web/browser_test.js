// The browser build played in headless Chromium (SwiftShader's WebGL 2), served by a plain static
// file server on the loopback address:
//   1. the title menu is on screen within 5 s of the page opening;
//   2. a scripted session (the --script format, passed in the URL) clicks New Game, buys missiles in the
//      shop, flies with music and effects playing, and takes screenshots of the title menu, the shop and the flight, which are written
//      as PNG files into the output folder; the frame rate of the flight is printed;
//   3. settings the game writes (vertex fog chosen in its options) are kept in IndexedDB and read back
//      by the game on a later visit;
//   4. a game pad of the browser's Gamepad API (a standard-layout pad the page is given) is found, and
//      its south button clicks New Game;
//   5. the browser's own mouse and keyboard events reach the game: a click on the page clicks New Game
//      at the game's cursor, and Escape in flight asks "Really quit?";
//   6. while the flight scene loads, the page shows the loading screen with its bar part way along
//      (the scene loads on the main thread between frames);
//   7. a message box of the game is the browser's dialog: started in a folder without base/, the
//      page shows the game's "base/ not found" box and the game ends with status 1.
// Usage: node browser_test.js PAGE_FOLDER OUTPUT_FOLDER. Each failure names what failed; the exit
// status is the number of failed checks, and the last line counts them.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');

const [pageFolder, outFolder] = process.argv.slice(2);
if (!pageFolder || !outFolder) {
  console.error('usage: node browser_test.js PAGE_FOLDER OUTPUT_FOLDER');
  process.exit(2);
}
fs.mkdirSync(outFolder, { recursive: true });

const MenuDeadlineMs = 5000;
const MaxDownloadBytes = 30 * 1024 * 1024;
let served = 0;  // bytes the server sent
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream' };

// A plain static file server: files of the page folder, nothing else.
function serve(folder) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = path.resolve(root, '.' + (name === '/' ? '/index.html' : name));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    served += fs.statSync(file).size;
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ---- images: the game's BMP screenshots as PNG files ----

function crc32(bytes) {
  let c, crc = 0xffffffff;
  for (let n = 0; n < bytes.length; n++) {
    c = (crc ^ bytes[n]) & 0xff;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    crc = (crc >>> 8) ^ c;
  }
  return (crc ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

// Decodes an uncompressed 24- or 32-bit BMP into rows of RGB, top row first.
function readBmp(bytes) {
  if (bytes.length < 54 || bytes.toString('ascii', 0, 2) !== 'BM') throw new Error('not a BMP file');
  const offset = bytes.readUInt32LE(10), width = bytes.readInt32LE(18), height = bytes.readInt32LE(22);
  const bpp = bytes.readUInt16LE(28);
  if (bpp !== 24 && bpp !== 32) throw new Error(bpp + '-bit BMP');
  const rows = Math.abs(height), stride = (width * (bpp / 8) + 3) & ~3;
  const rgb = Buffer.alloc(width * rows * 3);
  for (let y = 0; y < rows; y++) {
    const source = offset + (height > 0 ? rows - 1 - y : y) * stride;
    for (let x = 0; x < width; x++) {
      const p = source + x * (bpp / 8);
      rgb[(y * width + x) * 3] = bytes[p + 2];
      rgb[(y * width + x) * 3 + 1] = bytes[p + 1];
      rgb[(y * width + x) * 3 + 2] = bytes[p];
    }
  }
  return { width, height: rows, rgb };
}

function writePng(file, image) {
  const raw = Buffer.alloc((image.width * 3 + 1) * image.height);
  for (let y = 0; y < image.height; y++) {
    raw[y * (image.width * 3 + 1)] = 0;
    image.rgb.copy(raw, y * (image.width * 3 + 1) + 1, y * image.width * 3, (y + 1) * image.width * 3);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(image.width, 0);
  header.writeUInt32BE(image.height, 4);
  header[8] = 8, header[9] = 2, header[10] = 0, header[11] = 0, header[12] = 0;
  fs.writeFileSync(file, Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
                                        chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]));
}

// How many distinct colours (in steps of 16) the image has, and its mean brightness: a blank or
// single-colour picture has few.
function describe(image) {
  const colours = new Set();
  let sum = 0;
  for (let i = 0; i < image.rgb.length; i += 3) {
    colours.add((image.rgb[i] >> 4) << 8 | (image.rgb[i + 1] >> 4) << 4 | (image.rgb[i + 2] >> 4));
    sum += image.rgb[i] + image.rgb[i + 1] + image.rgb[i + 2];
  }
  return { colours: colours.size, brightness: sum / (image.rgb.length) };
}

// ---- the browser ----

const failures = [];
let checks = 0;
function check(ok, what) {
  checks++;
  if (!ok) {
    failures.push(what);
    console.log('FAILED: ' + what);
  } else {
    console.log('ok: ' + what);
  }
}

async function open(browser, url, lines) {
  const page = await browser.newPage();
  // Notes the length of every sound the page's OpenAL starts (music is long, effects are short).
  await page.evaluateOnNewDocument(() => {
    window.soundsStarted = [];
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (...args) {
      if (this.buffer) window.soundsStarted.push(this.buffer.duration);
      return start.apply(this, args);
    };
  });
  await page.setViewport({ width: 1300, height: 760 });
  page.on('console', (m) => {
    lines.push({ at: Date.now(), text: m.text() });
    if (process.env.KORVATHEL_WEB_VERBOSE) console.log('page> ' + m.text());
  });
  page.on('pageerror', (e) => lines.push({ at: Date.now(), text: 'page error: ' + e.message }));
  page.on('dialog', (d) => d.accept());
  const opened = Date.now();
  await page.goto(url, { waitUntil: 'load' });
  return { page, opened };
}

// Waits until a console line matches, or the time is up; the line or null.
async function waitFor(lines, pattern, ms) {
  const end = Date.now() + ms;
  for (;;) {
    const found = lines.find((l) => pattern.test(l.text));
    if (found) return found;
    if (Date.now() > end) return null;
    await new Promise((r) => setTimeout(r, 25));
  }
}

function dump(lines, name) {
  fs.writeFileSync(path.join(outFolder, name), lines.map((l) => l.text).join('\n') + '\n');
}

// The session: the title menu, New Game, the shop (a dumbfire missile kind, ten of them, purchase),
// Go, then flight at full speed with the gun held and two missiles fired. Frames are the game's;
// each frame advances its clock by 20 ms.
const FlightFrom = 200, FlightTo = 500;
const session = [
  '5 report', '8 shot',                                  // Shot.bmp: the title menu
  '10 point 650 310', '12 click 0',                      // New Game
  '30 report',
  '32 point 250 862', '34 click 0',                      // dumbfire missiles
  '40 point 716 453', '42 click 0',                      // ten of them
  '46 point 1087 420', '48 click 0',                     // purchase
  '55 shot',                                             // Shot0.bmp: the shop
  '60 report',
  '62 point 1120 125', '64 click 0',                     // Go
  '100 key 17 down', '110 button 0 down',                // full speed, gun held
  '150 click 1', '180 click 1',                          // two missiles
  FlightFrom + ' report',
  '400 shot',                                            // Shot1.bmp: the flight with its HUD
  FlightTo + ' report',
  '510 button 0 up', '512 key 17 up',
  '520 quit',
].join('\n') + '\n';

(async () => {
  const server = await serve(pageFolder);
  const base = 'http://127.0.0.1:' + server.address().port + '/index.html';
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: 'new',
    args: ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox',
           '--disable-gpu-sandbox', '--window-size=1300,760', '--autoplay-policy=no-user-gesture-required'],
  });
  try {
    // 1 and 2: the session, timed from the page opening.
    const lines = [];
    const url = base + '?frame-ms=20&script=' + encodeURIComponent(session);
    const { page, opened } = await open(browser, url, lines);
    const menu = await waitFor(lines, /^state frame=5 scene=menu/, 60000);
    check(menu !== null, 'the title menu is reported (state frame=5 scene=menu)');
    if (menu) {
      const ms = menu.at - opened;
      console.log('title menu on screen ' + ms + ' ms after the page opened');
      check(ms <= MenuDeadlineMs, 'the title menu is on screen within ' + MenuDeadlineMs + ' ms (took ' + ms + ' ms)');
    }
    const shop = await waitFor(lines, /^state frame=30 scene=shop/, 60000);
    check(shop !== null, 'New Game leads to the shop (state frame=30 scene=shop)');
    const bought = await waitFor(lines, /^state frame=60 .*missiles=10/, 60000);
    check(bought !== null, 'ten missiles are bought in the shop (state frame=60 ... missiles=10)');
    const from = await waitFor(lines, new RegExp('^state frame=' + FlightFrom + ' scene=play'), 120000);
    const to = await waitFor(lines, new RegExp('^state frame=' + FlightTo + ' scene=play'), 300000);
    check(from !== null && to !== null, 'the flight is under way from frame ' + FlightFrom + ' to ' + FlightTo);
    if (from && to) {
      const fps = (FlightTo - FlightFrom) / ((to.at - from.at) / 1000);
      console.log('flight frame rate: ' + fps.toFixed(1) + ' frames a second (' + (FlightTo - FlightFrom) +
                  ' frames at 1280 x 720 on SwiftShader)');
      const fired = /missiles=(\d+)/.exec(to.text);
      check(fired && Number(fired[1]) < 10, 'missiles are fired in flight (' + to.text + ')');
    }
    const sounds = await page.evaluate(() => window.soundsStarted);
    console.log('sounds started: ' + sounds.length + ', the longest ' + Math.max(0, ...sounds).toFixed(1) + ' s');
    check(sounds.some((d) => d > 20), 'music plays through OpenAL (a sound longer than 20 s started)');
    check(sounds.some((d) => d < 5), 'sound effects play through OpenAL (a sound shorter than 5 s started)');
    const ended = await waitFor(lines, /^page: the game ended with status/, 60000);
    check(ended !== null && /status 0$/.test(ended.text), 'the game quits cleanly (' + (ended ? ended.text : 'no end') + ')');
    const shots = { 'Shot.bmp': 'menu', 'Shot0.bmp': 'shop', 'Shot1.bmp': 'flight' };
    for (const [file, name] of Object.entries(shots)) {
      const data = await page.evaluate((f) => {
        try {
          const bytes = Module.FS.readFile('/game/' + f);
          let text = '';
          for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
          return btoa(text);
        } catch (e) {
          return null;
        }
      }, file);
      check(data !== null, 'the game wrote the ' + name + ' screenshot ' + file);
      if (!data) continue;
      const image = readBmp(Buffer.from(data, 'base64'));
      writePng(path.join(outFolder, name + '.png'), image);
      const seen = describe(image);
      console.log(name + ': ' + image.width + ' x ' + image.height + ', ' + seen.colours + ' colours, brightness ' +
                  seen.brightness.toFixed(1) + ' -> ' + path.join(outFolder, name + '.png'));
      check(seen.colours > 50, 'the ' + name + ' screenshot shows a picture (' + seen.colours + ' colours)');
    }
    dump(lines, 'session.log');
    await page.close();
    console.log('the page downloaded ' + served + ' bytes (' + (served / 1048576).toFixed(1) + ' MB)');
    check(served > 0 && served <= MaxDownloadBytes, 'a visit downloads at most 30 MB (' + served + ' bytes)');

    // 3: the settings kept in IndexedDB. A second visit switches to vertex fog in the options and
    // saves; a third visit, a new page of the same browser, starts with it.
    check(menu !== null && /fog=1 /.test(menu.text), 'the first visit starts with table fog (' + (menu ? menu.text : '') + ')');
    const options = [];
    const second = await open(browser, base + '?frame-ms=20&script=' + encodeURIComponent(
        '5 point 650 205\n7 click 0\n20 point 925 545\n22 click 0\n26 point 950 125\n28 click 0\n' +
        '40 report\n42 point 650 100\n44 click 0\n'), options);
    const saved = await waitFor(options, /^state frame=40 /, 60000);
    check(saved !== null && /fog=2 /.test(saved.text), 'the options switch to vertex fog (' + (saved ? saved.text : 'no report') + ')');
    const left = await waitFor(options, /^page: the game ended with status/, 60000);
    check(left !== null, 'the second visit quits from the title menu');
    await new Promise((r) => setTimeout(r, 500));  // the page's last write into IndexedDB
    dump(options, 'second-visit.log');
    await second.page.close();
    const again = [];
    const third = await open(browser, base + '?frame-ms=20&script=' + encodeURIComponent('3 report\n4 quit\n'), again);
    const kept = await waitFor(again, /^state frame=3 /, 60000);
    check(kept !== null && /fog=2 /.test(kept.text),
          'the third visit starts with the vertex fog kept in IndexedDB (' + (kept ? kept.text : 'no report') + ')');
    await waitFor(again, /^page: the game ended/, 60000);
    dump(again, 'third-visit.log');
    await third.page.close();

    // 4: a pad in the standard layout, as the Gamepad API reports one; the test presses its buttons.
    const padLines = [];
    const padPage = await browser.newPage();
    await padPage.evaluateOnNewDocument(() => {
      const buttons = [];
      for (let i = 0; i < 17; i++) buttons.push({ pressed: false, touched: false, value: 0 });
      window.testPad = { id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
                         timestamp: 1, axes: [0, 0, 0, 0], buttons };
      navigator.getGamepads = () => [window.testPad];
    });
    padPage.on('console', (m) => padLines.push({ at: Date.now(), text: m.text() }));
    await padPage.goto(base + '?frame-ms=20&script=' + encodeURIComponent('5 point 650 310\n6 report\n90 report\n91 quit\n'));
    const seen = await waitFor(padLines, /^state frame=6 /, 60000);
    check(seen !== null && / pads=1( |$)/.test(seen.text), 'the Gamepad API pad is found (' + (seen ? seen.text : 'no report') + ')');
    const press = (down) => padPage.evaluate((d) => {
      window.testPad.buttons[0] = { pressed: d, touched: d, value: d ? 1 : 0 };
      window.testPad.timestamp++;
    }, down);
    await press(true);
    await new Promise((r) => setTimeout(r, 300));
    await press(false);
    const clicked = await waitFor(padLines, /^state frame=90 /, 60000);
    check(clicked !== null && /scene=shop/.test(clicked.text),
          'the pad\'s south button clicks New Game (' + (clicked ? clicked.text : 'no report') + ')');
    await waitFor(padLines, /^page: the game ended/, 60000);
    dump(padLines, 'pad-visit.log');
    await padPage.close();

    // 5: the page's own input events, as a player's browser sends them.
    const realLines = [];
    const real = await open(browser, base + '?frame-ms=20&script=' + encodeURIComponent(
        '5 point 650 310\n6 report\n90 report\n92 point 1120 125\n94 click 0\n150 report\n210 texts\n212 quit\n'),
        realLines);
    const ready = await waitFor(realLines, /^state frame=6 /, 60000);
    check(ready !== null, 'the title menu waits for a click (' + (ready ? ready.text : 'no report') + ')');
    await real.page.mouse.click(640, 360);
    const clickedReal = await waitFor(realLines, /^state frame=90 /, 60000);
    check(clickedReal !== null && /scene=shop/.test(clickedReal.text),
          'a click on the page clicks New Game (' + (clickedReal ? clickedReal.text : 'no report') + ')');
    // 6: the canvas sampled between the game's frames while Go loads the flight: the loading bar along
    // the bottom (red from the left over white), near its left end and near its right end.
    await real.page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      const probe = document.createElement('canvas');
      probe.width = canvas.width, probe.height = canvas.height;
      const context = probe.getContext('2d', { willReadFrequently: true });
      window.barStates = new Set();
      const until = performance.now() + 8000;
      const sample = () => {
        context.drawImage(canvas, 0, 0);
        const y = canvas.height - 12;
        const at = (x) => context.getImageData(x, y, 1, 1).data;
        const left = at(Math.round(canvas.width * 0.2)), right = at(Math.round(canvas.width * 0.8));
        const red = (p) => p[0] > 120 && p[1] < 60 && p[2] < 60, white = (p) => p[0] > 200 && p[1] > 200 && p[2] > 200;
        if (red(left) && white(right)) window.barStates.add('part way');
        if (red(left) && red(right)) window.barStates.add('full');
        if (performance.now() < until) setTimeout(sample, 1);
      };
      sample();
    });
    const flying = await waitFor(realLines, /^state frame=150 /, 60000);
    check(flying !== null && /scene=play/.test(flying.text), 'Go starts the flight (' + (flying ? flying.text : 'no report') + ')');
    const bar = await real.page.evaluate(() => Array.from(window.barStates));
    check(bar.includes('part way'), 'the loading screen shows its bar part way while the flight loads (seen: ' +
          (bar.length ? bar.join(', ') : 'no bar') + ')');
    await real.page.keyboard.press('Escape');
    await waitFor(realLines, /^page: the game ended/, 60000);
    const asked = realLines.find((l) => /^text .*Really quit\?/.test(l.text));
    check(asked !== undefined, 'Escape pressed on the page asks "Really quit?" in flight');
    dump(realLines, 'input-visit.log');
    await real.page.close();

    // 7: the game's message box as the browser's dialog.
    const boxLines = [];
    const boxPage = await browser.newPage();
    await boxPage.evaluateOnNewDocument(() => {
      // Starts the game in a folder without base/, once the page has staged its own.
      let module;
      Object.defineProperty(window, 'Module', {
        configurable: true,
        get: () => module,
        set: (m) => {
          const staged = m.onRuntimeInitialized;
          m.onRuntimeInitialized = () => {
            staged();
            m.FS.chdir('/');
          };
          module = m;
        },
      });
    });
    const dialogs = [];
    boxPage.on('dialog', (d) => {
      dialogs.push(d.type() + ': ' + d.message());
      d.accept();
    });
    boxPage.on('console', (m) => boxLines.push({ at: Date.now(), text: m.text() }));
    await boxPage.goto(base);
    const endedBox = await waitFor(boxLines, /^page: the game ended with status/, 60000);
    check(dialogs.some((d) => /^alert: Korvathel\s+base\/ not found: start the game from its folder$/.test(d)),
          'the game\'s message box is the browser\'s dialog (' + (dialogs.join(' | ') || 'no dialog') + ')');
    check(endedBox !== null && /status 1$/.test(endedBox.text),
          'without base/ the game ends with status 1 (' + (endedBox ? endedBox.text : 'no end') + ')');
    dump(boxLines, 'message-box-visit.log');
    await boxPage.close();
  } catch (e) {
    check(false, 'the browser run: ' + (e && e.stack ? e.stack : e));
  } finally {
    await browser.close();
    server.close();
  }
  console.log((checks - failures.length) + ' passed, ' + failures.length + ' failed');
  process.exit(failures.length);
})();
