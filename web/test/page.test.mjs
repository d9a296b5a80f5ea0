// candorix.html in headless Chromium or Firefox (CANDORIX_BROWSER), opened
// from disk: files set on the pickers, a real folder dropped through the
// browser's own drag path (Chromium), GLDF archives; then the messages, the
// downloads (names and bytes against the native command line), the summary,
// the viewer (diagrams, plane pairs, angles, data, warnings), the image
// downloads, dark mode and print, the keyboard, a phone's width, bad input,
// and no request beyond the page. Last, the npm package in a page of its own.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";
import { unzipSync, zipSync } from "fflate";
import puppeteer from "puppeteer-core";
import { defaultPairs, maximum, planePairs, spread } from "../page/photometry.js";
import {
  artifactDir, corpusDir, corpusIesDir, examplesDir, firstDifference, fixtureDir, hasCorpus, hasIesCorpus, loadModule,
  ownFixtureDir, runNative, temporaryDirectory,
} from "./support.mjs";

const pagePath = process.env.CANDORIX_PAGE;
const browserName = process.env.CANDORIX_BROWSER ?? "chromium";
const browserPath = process.env.CANDORIX_BROWSER_PATH;
const chromium = browserName === "chromium";
const work = temporaryDirectory("candorix-page-");
mkdirSync(artifactDir, { recursive: true });
const candorix = await (await loadModule())();
const example = readFileSync(path.join(examplesDir, "linea1200.ldt"));

// The example with some lines replaced: { lineNumber (1-based): text as UTF-8 }.
function withLines(replacements) {
  const lines = example.toString("latin1").split("\r\n");
  for (const [number, text] of Object.entries(replacements)) {
    lines[Number(number) - 1] = Buffer.from(text, "utf8").toString("latin1");
  }
  return Buffer.from(lines.join("\r\n"), "latin1");
}

// The files the page gets first, written under the names it will see.
const inputs = [
  ["linea1200.ldt", example],                                                    // one lamp set
  ["three_lamp_sets.ldt", readFileSync(path.join(ownFixtureDir, "three_lamp_sets.ldt"))],  // three
  ["ends_early.ldt", readFileSync(path.join(ownFixtureDir, "ends_early.ldt"))],  // refused
  ["utf8.ldt", withLines({ 28: "LED 3000K – 90° Ø60" })],
  ["absolute.ldt", withLines({ 27: "-2" })],
  ["no_lamps.ldt", withLines({ 27: "0" })],                                      // a warning
].map(([name, bytes]) => {
  writeFileSync(path.join(work, name), bytes);
  return { name, bytes, file: path.join(work, name), native: runNative(bytes, name) };
});

let browser;
let page;
const requests = [];

function launch() {
  const userDataDir = path.join(work, "profile");
  if (!chromium) {
    return puppeteer.launch({ browser: "firefox", executablePath: browserPath, headless: true, userDataDir });
  }
  return puppeteer.launch({
    executablePath: browserPath,
    headless: false,  // the flags below, as given, instead of puppeteer's choice
    userDataDir,
    args: ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync", "--hide-scrollbars",
      ...(process.getuid?.() === 0 ? ["--no-sandbox"] : [])],
  });
}

// Every download the page starts, by name: its link is clicked, and its URL
// stays valid for a minute. The test fetches the bytes itself.
async function watchDownloads() {
  await page.evaluate(() => {
    window.downloads = [];
    document.addEventListener("click", (event) => {
      const link = event.target.closest?.("a[download]");
      if (!link) return;
      window.downloads.push([link.download, link.href]);
      event.preventDefault();  // no browser download: its panel would take the focus from the page
    }, true);
  });
}

// The bytes of the last download named `name`, fetched back from the page.
async function downloaded(name) {
  await page.waitForFunction((n) => window.downloads.some(([d]) => d === n), { timeout: 30_000 }, name);
  const base64 = await page.evaluate(async (n) => {
    const [, href] = window.downloads.findLast(([d]) => d === n);
    const bytes = new Uint8Array(await (await fetch(href)).arrayBuffer());
    let text = "";
    for (const b of bytes) text += String.fromCharCode(b);
    return btoa(text);
  }, name);
  return new Uint8Array(Buffer.from(base64, "base64"));
}

before(async () => {
  assert.ok(pagePath && existsSync(pagePath), `no page at ${pagePath}`);
  browser = await launch();
  page = await browser.newPage();
  page.on("request", (request) => requests.push(request.url()));
  page.on("pageerror", (error) => requests.push(`page error: ${error.message}`));
  await page.setViewport({ width: 1000, height: 900 });
  await page.goto(pathToFileURL(pagePath).href);
  await page.waitForSelector("body[data-ready=true]", { timeout: 30_000 });
  await watchDownloads();
  console.log(`${browserName}: page ready ${await page.$eval("body", (b) => b.dataset.readyAfterMs)} ms after navigation`);
});

after(async () => {
  await browser?.close();
  rmSync(work, { recursive: true, force: true, maxRetries: 10 });  // the browser may still be closing its profile
});

// Waits until the page has shown `expected` files in all.
function shown(expected) {
  return page.waitForFunction((n) => document.querySelectorAll("#results > details").length === n &&
    / ready\./.test(document.getElementById("status").textContent), { timeout: 120_000 }, expected);
}

async function pick(files, expected, selector = "#files") {
  const input = await page.$(selector);
  await input.uploadFile(...files);
  await shown(expected);
}

async function clear() {
  if (await page.$eval("#clear", (b) => !b.disabled)) await page.click("#clear");
  await page.evaluate(() => { window.downloads.length = 0; });
}

const texts = (selector) => page.$$eval(selector, (nodes) => nodes.map((n) => n.textContent));
const expectedOutputs = (list) => list.flatMap((i) => i.native.outputs);

// A folder of .ldt files at two depths, a GLDF archive and a file of another kind.
const folder = path.join(work, "lamps");
mkdirSync(path.join(folder, "sub"), { recursive: true });
copyFileSync(inputs[0].file, path.join(folder, "linea1200.ldt"));
copyFileSync(inputs[1].file, path.join(folder, "sub", "three_lamp_sets.LDT"));
writeFileSync(path.join(folder, "notes.txt"), "not photometry");
const folderGldf = zipSync({
  "product.xml": new TextEncoder().encode("<Root/>"),
  "ldc/linea1200.ldt": new Uint8Array(example),
  "ldc/utf8.ldt": new Uint8Array(inputs[3].bytes),
});
writeFileSync(path.join(folder, "product.gldf"), folderGldf);
const folderNative = [
  runNative(inputs[0].bytes, "lamps/linea1200.ldt"),
  runNative(folderGldf, "lamps/product.gldf"),
  runNative(inputs[1].bytes, "lamps/sub/three_lamp_sets.LDT"),
];

describe(`the page in ${browserName}`, () => {
  // 240 KB since the page reads LM-63 files too: the reader and the
  // EULUMDAT writer take about 22 KB of it.
  test("is under 240 KB gzipped", () => {
    const gzipped = gzipSync(readFileSync(pagePath), { level: 9 }).length;
    assert.ok(gzipped < 240 * 1024, `${(gzipped / 1024).toFixed(1)} KB gzipped`);
  });

  // axe-core's checks, on the page as it is: [rule, impact, elements] for each violation.
  const axeSource = readFileSync(new URL("../node_modules/axe-core/axe.min.js", import.meta.url), "utf8");
  async function axeViolations() {
    await page.evaluate(axeSource);
    return page.evaluate(async () => (await window.axe.run(document, { resultTypes: ["violations"] }))
      .violations.map((v) => [v.id, v.impact, v.nodes.slice(0, 3).map((n) => n.target.join(" ")).join(", ")]));
  }

  test("axe-core finds no violation on the empty page, with one file and with 20", async () => {
    const found = { empty: await axeViolations() };
    await pick([inputs[0].file], 1);
    // Its folded sections open too: their tables are checked with the rest.
    for (const section of await page.$$("#file-0 details.lazy > summary")) await section.click();
    await page.waitForFunction(() => [...document.querySelectorAll("#file-0 details.lazy")]
      .every((d) => d.dataset.filled));
    found.one = await axeViolations();
    await clear();
    const twenty = Array.from({ length: 20 }, (_, i) => inputs[i % inputs.length].file);
    await pick(twenty, 20);
    found.twenty = await axeViolations();
    await clear();
    assert.deepEqual(found, { empty: [], one: [], twenty: [] });
  });

  test("shows the command line's messages and offers its exact outputs", async () => {
    await pick(inputs.map((i) => i.file), inputs.length);
    assert.deepEqual(await texts(".message"), inputs.flatMap((i) => i.native.messages));
    const expected = expectedOutputs(inputs);
    const links = await page.$$eval(".outputs a[download]", (as) => as.map((a) => [a.download, a.href]));
    assert.deepEqual(links.map(([name]) => name), expected.map((o) => o.path));
    for (const [i, [name]] of links.entries()) {
      await page.evaluate((n) => [...document.querySelectorAll(".outputs a[download]")]
        .find((a) => a.download === n).click(), name);
      assert.equal(firstDifference(await downloaded(name), expected[i].bytes), null, name);
    }
  });

  test("a summary first: every file, its status, luminaire, symmetry, outputs and Imax", async () => {
    const rows = await page.$$eval("#summary tbody tr", (trs) => trs.map((tr) =>
      [...tr.children].map((c) => c.textContent)));
    assert.equal(await page.$eval("#summary", (s) => s.hidden), false);
    assert.deepEqual(rows.map((r) => r[0]), inputs.map((i) => i.name));
    assert.deepEqual(rows.map((r) => r[1]), ["converted", "converted", "refused", "converted", "converted",
      "converted, 1 warning"]);
    const { record } = candorix.convert(example, "linea1200.ldt");
    assert.deepEqual(rows[0].slice(2), [record.luminaireName, "4", "1",
      `${Number(maximum(record).value.toFixed(1))} cd/klm`]);
    assert.deepEqual(rows[1].slice(3, 5), ["4", "3"]);
    // Beyond the first three, the details are folded until their row is followed.
    assert.deepEqual(await page.$$eval("#results > details", (ds) => ds.map((d) => d.open)),
      [true, true, true, false, false, false]);
    await page.click("#summary tbody tr:nth-child(5) a");
    assert.equal(await page.$eval("#file-4", (d) => d.open), true);
    assert.equal(await page.evaluate(() => document.activeElement.matches("#file-4 > summary")), true,
      "the focus is on the file the link leads to");
    // Refused only: the other rows and details are hidden.
    await page.click("#refused-only");
    const visible = (selector) => page.$$eval(selector, (nodes) =>
      nodes.filter((n) => n.getClientRects().length > 0).map((n) => n.textContent.split("\n")[0]));
    assert.deepEqual(await visible("#summary tbody tr th"), ["ends_early.ldt"]);
    assert.deepEqual(await visible("#results > details > summary"), ["ends_early.ldt"]);
    await page.click("#refused-only");
    assert.equal((await visible("#results > details > summary")).length, inputs.length);
  });

  test("says what was read: UTF-8 text, lamp sets, absolute photometry, warnings, the data", async () => {
    const items = await page.$$eval("#results > details", (ds) => ds.map((d) => ({
      facts: [...d.querySelectorAll(":scope > .facts.read dd")].map((dd) => dd.textContent),
      lamps: [...d.querySelectorAll(".lamps tbody tr")].map((tr) => [...tr.children].map((c) => c.textContent)),
      reason: d.querySelector(".reason")?.textContent ?? null,
      warnings: [...d.querySelectorAll(".warnings li")].map((li) => li.textContent),
      absolute: d.querySelector(".absolute")?.textContent ?? null,
      data: [...d.querySelectorAll("dl.facts")].at(-1)?.textContent ?? "",
    })));
    const { record } = candorix.convert(example, "linea1200.ldt");
    const max = maximum(record);
    assert.deepEqual(items[0].facts, [record.luminaireName, "4: to the C0-C180 and C90-C270 planes", "1",
      `${Number(max.value.toFixed(1))} cd/klm at C${max.c}, gamma ${max.gamma}°`, "LM-63-1995"]);
    const one = (v) => String(Number(v.toFixed(1)));
    // The colour lines as the file has them, not "CRI 1" for "1B".
    assert.deepEqual(items[0].lamps, [["1", "2", "T5 HE 28W/840", "5200", "4000K", "1B", "62"]]);
    assert.match(items[0].data, /Light output ratio \(LOR\)\d+(\.\d)? %/);
    assert.equal(items[1].lamps.length, 3);
    assert.match(items[2].reason, /^line \d+: .+/);
    assert.equal(items[3].lamps[0][2], "LED 3000K – 90° Ø60");
    assert.equal(items[4].lamps[0][1], "absolute photometry (-2)");
    assert.match(items[4].absolute, /^Absolute photometry: a negative lamp count/);
    assert.deepEqual(items[5].warnings, ["Lamp set 1 has a lamp count of zero."]);
    assert.deepEqual(items.slice(0, 5).map((i) => i.warnings.length), [0, 0, 0, 0, 0]);
  });

  test("draws both diagrams of the chosen plane pairs, halves labelled, with their angles", async () => {
    const first = "#file-0";
    const curves = () => page.$eval(first, (d) => ({
      polar: [...d.querySelectorAll(".polar-diagram path.curve")].map((p) =>
        [p.dataset.planes, (p.getAttribute("d").match(/[ML]/g) ?? []).length]),
      halves: [...d.querySelectorAll(".polar-diagram text.half")].map((t) => t.textContent),
      cartesian: [...d.querySelectorAll(".cartesian-diagram path.curve")].map((p) => p.dataset.plane),
      angles: [...d.querySelectorAll(".angle-table tbody tr")].map((tr) => [...tr.children].map((c) => c.textContent)),
    }));
    const { record } = candorix.convert(example, "linea1200.ldt");
    const angles = (pair) => [pair.name, ...[0.5, 0.1].map((f) => spread(record, pair, f))
      .map((v) => (v === null ? "not reached" : `${Number(v.toFixed(1))}°`))];
    const pairs = planePairs(record);
    let drawn = await curves();
    // 19 gamma angles on each side of the nadir.
    assert.deepEqual(drawn.polar, [["C0-C180", 38], ["C90-C270", 38]]);
    assert.deepEqual(drawn.halves, ["◀ C180", "C0 ▶", "◀ C270", "C90 ▶"]);
    assert.deepEqual(drawn.cartesian, ["C0", "C180", "C90", "C270"]);
    assert.deepEqual(drawn.angles, defaultPairs(pairs).map(angles));
    // The angles of every pair the file has, once their section is opened.
    await page.click(`${first} details.all-angles > summary`);
    await page.waitForSelector(`${first} details.all-angles tbody tr`);
    assert.deepEqual(await page.$$eval(`${first} details.all-angles tbody tr`, (trs) =>
      trs.map((tr) => [...tr.children].map((c) => c.textContent))), pairs.map(angles));
    // Every stored pair is offered (once the list is filled); another one redraws both diagrams.
    await page.waitForFunction((selector, n) => document.querySelector(selector).options.length === n, {},
      `${first} .pair-select.pair0`, pairs.length);
    assert.deepEqual(await page.$$eval(`${first} .pair-select.pair0 option`, (os) => os.map((o) => o.textContent)),
      pairs.map((p) => p.name));
    const index = pairs.findIndex((p) => p.name === "C45-C225");
    await page.select(`${first} .pair-select.pair0`, String(index));
    drawn = await curves();
    assert.deepEqual(drawn.polar.map(([name]) => name), ["C45-C225", "C90-C270"]);
    assert.deepEqual(drawn.halves.slice(0, 2), ["◀ C225", "C45 ▶"]);
    assert.deepEqual(drawn.angles[0], angles(pairs[index]));
    await page.screenshot({ path: path.join(artifactDir, `page-${browserName}.png`), fullPage: true });
  });

  test("each diagram downloads as SVG and as PNG, headed by the luminaire's name and the file's", async () => {
    const { luminaireName } = candorix.convert(example, "linea1200.ldt").record;
    for (const [label, name] of [["Polar diagram as SVG", "linea1200-polar.svg"],
      ["Intensity against gamma as SVG", "linea1200-cartesian.svg"]]) {
      await page.click(`#file-0 button[aria-label="${label}"]`);
      const svg = Buffer.from(await downloaded(name)).toString("utf8");
      assert.match(svg, /^<svg [^>]*xmlns="http:\/\/www.w3.org\/2000\/svg"/);
      assert.match(svg, /<style>/);
      assert.ok(svg.includes(`<title>${luminaireName}, linea1200.ldt</title>`), svg.slice(0, 400));
      assert.ok(svg.includes(`>${luminaireName}</text>`) && svg.includes(">linea1200.ldt</text>"), name);
      assert.ok((svg.match(/<path /g) ?? []).length >= 2, name);
    }
    await page.click('#file-0 button[aria-label="Polar diagram as PNG"]');
    const png = Buffer.from(await downloaded("linea1200-polar.png"));
    assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [800, 980]);
    // The names are drawn in the band above the diagram: dark pixels there.
    const dark = await page.evaluate(async (bytes) => {
      const image = await createImageBitmap(new Blob([new Uint8Array(bytes)], { type: "image/png" }));
      const canvas = document.createElement("canvas");
      [canvas.width, canvas.height] = [image.width, 80];
      const context = canvas.getContext("2d");
      context.drawImage(image, 0, 0);
      const { data } = context.getImageData(0, 0, image.width, 80);
      let count = 0;
      for (let i = 0; i < data.length; i += 4) if (data[i] + data[i + 1] + data[i + 2] < 300) ++count;
      return count;
    }, [...png]);
    assert.ok(dark > 200, `${dark} dark pixels where the names are`);
  });

  test("a candela table for each file, as its output holds it, copied as TSV", async () => {
    const ies = Buffer.from(inputs[0].native.outputs[0].bytes).toString("latin1");
    const numbers = ies.slice(ies.indexOf("TILT=NONE") + 10).trim().split(/\s+/);
    const [gammaCount, planeCount] = [Number(numbers[3]), Number(numbers[4])];
    const gammas = numbers.slice(13, 13 + gammaCount);
    const planes = numbers.slice(13 + gammaCount, 13 + gammaCount + planeCount);
    const rows = planes.map((_, r) => numbers.slice(13 + gammaCount + planeCount + r * gammaCount,
      13 + gammaCount + planeCount + (r + 1) * gammaCount));
    await page.click("#file-0 details.candela > summary");
    await page.waitForSelector("#file-0 .candela-table");
    assert.deepEqual(await page.$$eval("#file-0 .candela-table tr", (trs) =>
      trs.map((tr) => [...tr.children].map((c) => c.textContent))),
    [["C \\ gamma", ...gammas], ...rows.map((row, r) => [`C${planes[r]}`, ...row])]);
    await page.evaluate(() => {
      Object.defineProperty(navigator, "clipboard", { configurable: true,
        value: { writeText: async (text) => { window.copied = text; } } });
    });
    await page.click('#file-0 button[aria-label="Copy as TSV: the candela table as tab-separated text"]');
    await page.waitForFunction(() => typeof window.copied === "string");
    assert.equal(await page.evaluate(() => window.copied), [["C \\ gamma", ...gammas],
      ...rows.map((row, r) => [planes[r], ...row])].map((cells) => cells.join("\t")).join("\r\n") + "\r\n");
    // The diagrams refer to it for their values, and their captions lead to it: the focus goes to its heading.
    assert.deepEqual(await page.$$eval("#file-1 svg.diagram", (svgs) => svgs.map((svg) => svg.getAttribute("aria-details"))),
      ["file-1-candela", "file-1-candela"]);
    await page.click("#file-1 figcaption a");
    assert.equal(await page.evaluate(() => document.activeElement.matches("#file-1-candela > summary") &&
      document.getElementById("file-1-candela").open), true);
  });

  test("a candela table too large to show is offered as a TSV file", async () => {
    await clear();
    await pick([path.join(fixtureDir, "big.ldt")], 1);
    await page.click("#file-0 details.candela > summary");
    const tsvButton = '#file-0 details.candela button[aria-label^="Download as TSV"]';
    await page.waitForSelector(tsvButton);
    await page.click(tsvButton);
    const tsv = Buffer.from(await downloaded("big-candela.tsv")).toString("latin1").split("\r\n");
    const { record } = candorix.convert(readFileSync(path.join(fixtureDir, "big.ldt")), "big.ldt");
    assert.equal(await page.$$eval("#file-0 .candela-table", (tables) => tables.length), 0);
    // A row per plane the output lists (without symmetry, 360 closes the circle), a column per gamma angle.
    assert.deepEqual([tsv.length, tsv[0].split("\t").length, tsv.at(-2).split("\t")[0]],
      [record.cPlaneCount + 3, record.gammaCount + 1, "360.0"]);
  });

  test("the cartesian legend is above the plot, clear of every curve", async () => {
    const boxes = await page.$eval("#file-0 .cartesian-diagram", (svg) => {
      const box = (e) => { const b = e.getBBox(); return [b.x, b.y, b.x + b.width, b.y + b.height]; };
      return { legend: box(svg.querySelector(".legend")), curves: [...svg.querySelectorAll("path.curve")].map(box),
        grid: box(svg.querySelector(".grid line")) };
    });
    for (const curve of [...boxes.curves, boxes.grid]) {
      assert.ok(boxes.legend[3] < curve[1], `legend ${boxes.legend} reaches into ${curve}`);
    }
  });

  const look = (on) => on.evaluate(() => ({
    background: getComputedStyle(document.documentElement).backgroundColor,
    drop: getComputedStyle(document.getElementById("drop")).display,
    diagram: document.querySelector("#file-0 .polar-diagram")?.getClientRects().length > 0,
    data: document.querySelector("#file-0 .lamps")?.getClientRects().length > 0,
  }));

  test("prints the diagrams and data without the controls",
    { skip: !chromium && "puppeteer emulates print media only over CDP, not in Firefox" }, async () => {
      await page.emulateMediaType("print");
      assert.deepEqual(await look(page), { background: "rgb(255, 255, 255)", drop: "none", diagram: true,
        data: true });
      await page.emulateMediaType("screen");
    });

  test("is used with the keyboard: every control and output in the tab order, zip by Enter", async () => {
    await clear();
    await pick(inputs.slice(0, 3).map((i) => i.file), 3);
    const outputs = expectedOutputs(inputs.slice(0, 3));
    const wanted = ["#files", "#folder", "#lm63", "#zip", "#clear", "#file-0-pair0", "#file-0-pair1",
      ...outputs.map((o) => o.path)];
    // From the first control on (where the page puts the focus after Clear),
    // until every one wanted is reached (and before the focus leaves the page).
    await page.focus("#files");
    const reached = [await page.evaluate(() => `#${document.activeElement.id}`)];
    for (let i = 0; i < 60 && !wanted.every((w) => reached.includes(w)); ++i) {
      await page.keyboard.press("Tab");
      reached.push(await page.evaluate(() => {
        const e = document.activeElement;
        return e.id ? `#${e.id}` : e.getAttribute("download") ?? e.tagName;
      }));
    }
    for (const w of wanted) assert.ok(reached.includes(w), `${w} not reached by Tab: ${reached.join(" ")}`);
    await page.focus("#zip");
    await page.keyboard.press("Enter");
    const entries = unzipSync(await downloaded("candorix-ies.zip"));
    assert.deepEqual(Object.keys(entries).sort(), outputs.map((o) => o.path).sort());
    for (const output of outputs) assert.equal(firstDifference(entries[output.path], output.bytes), null);
  });

  test("fits a phone's width", async () => {
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2 });
    const overflowing = await page.evaluate(() => {
      const width = document.documentElement.clientWidth;
      return [...document.body.querySelectorAll("*")]
        .filter((e) => e.getClientRects().length > 0 && !e.closest(".table-scroll") &&
          e.getBoundingClientRect().right > width + 0.5)
        .map((e) => `${e.tagName}.${e.className.baseVal ?? e.className}`);
    });
    assert.deepEqual(overflowing, [], "wider than a phone's screen");
    await page.screenshot({ path: path.join(artifactDir, `page-phone-${browserName}.png`), fullPage: true });
    await page.setViewport({ width: 1000, height: 900 });
  });

  test("refuses bad files and stays usable", async () => {
    await clear();
    const empty = path.join(work, "empty.ldt");
    const junk = path.join(work, "junk.ldt");
    writeFileSync(empty, "");
    const bytes = Buffer.alloc(50 * 1024 * 1024);
    for (let i = 0; i < bytes.length; i += 4) bytes.writeUInt32LE((i * 2654435761) >>> 0, i);
    writeFileSync(junk, bytes);
    await pick([empty, junk], 2);
    assert.deepEqual(await texts(".message"), ["Could not read file empty.ldt", "Could not read file junk.ldt"]);
    assert.equal((await texts(".reason")).filter((t) => t.length > 0).length, 2);
    await pick([inputs[0].file], 3);
    assert.deepEqual((await texts(".message")).slice(2), inputs[0].native.messages);
  });

  async function assertFolderShown() {
    assert.deepEqual((await texts(".message")).sort(), folderNative.flatMap((e) => e.messages).sort());
    const links = await page.$$eval(".outputs a[download]", (as) => as.map((a) => a.download));
    assert.deepEqual(links.sort(), ["linea1200.ies", "product.gldf_ldc_linea1200.ies",
      "product.gldf_ldc_utf8.ies", "three_lamp_sets.i00", "three_lamp_sets.i01", "three_lamp_sets.i02"]);
    assert.deepEqual(await texts("#skipped li"), ["lamps/notes.txt: not an EULUMDAT (.ldt), LM-63 (.ies) or GLDF (.gldf) file"]);
    assert.match(await page.$eval("#status", (s) => s.textContent), /1 file skipped\.$/);
    // The archive's members are converted as if they were files of their own.
    await page.click("#zip");
    const entries = unzipSync(await downloaded("candorix-ies.zip"));
    // Each entry one file name: the folders are part of it.
    const expected = folderNative.flatMap((e) => e.outputs);
    assert.deepEqual(Object.keys(entries).sort(), expected.map((o) => o.path.replaceAll("/", "_")).sort());
    for (const output of expected) {
      assert.equal(firstDifference(entries[output.path.replaceAll("/", "_")], output.bytes), null, output.path);
    }
  }

  test("takes a chosen folder's .ldt and .gldf files at any depth, and lists what it skipped",
    { skip: !chromium && "Firefox's WebDriver BiDi input.setFiles refuses a directory" }, async () => {
      await clear();
      await pick([folder], 4, "#folder");
      await assertFolderShown();
    });

  test("takes a real folder dropped from disk through the browser's drag path",
    { skip: !chromium && "a real drop needs Chromium's Input.dispatchDragEvent" }, async () => {
      await clear();
      const box = await (await page.$("#drop")).boundingBox();
      const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
      const cdp = await page.createCDPSession();
      const data = { items: [], files: [folder], dragOperationsMask: 1 };
      for (const type of ["dragEnter", "dragOver", "drop"]) {
        await cdp.send("Input.dispatchDragEvent", { type, x, y, data });
      }
      await shown(4);
      await assertFolderShown();
      await cdp.detach();
    });

  test("lists a dropped file whose name the browser can't read, with the browser's reason",
    { skip: !chromium && "a real drop needs Chromium's Input.dispatchDragEvent" }, async () => {
      await clear();
      const odd = path.join(work, "odd");
      mkdirSync(odd);
      writeFileSync(path.join(odd, "good.ldt"), example);
      writeFileSync(Buffer.concat([Buffer.from(`${odd}/Leuchte_`), Buffer.from([0xfc]), Buffer.from(".ldt")]), example);
      const box = await (await page.$("#drop")).boundingBox();
      const cdp = await page.createCDPSession();
      const data = { items: [], files: [odd], dragOperationsMask: 1 };
      for (const type of ["dragEnter", "dragOver", "drop"]) {
        await cdp.send("Input.dispatchDragEvent", { type, x: box.x + 20, y: box.y + 20, data });
      }
      await shown(2);
      await cdp.detach();
      assert.deepEqual(await texts("#results > details > summary"),
        ["odd/(a file whose name the browser could not read)", "odd/good.ldt"]);
      assert.match((await texts(".reason"))[0], /^the browser could not read the file \(NotFoundError: .+\)$/);
    });

  test("takes dropped files: .ldt, .ies and .gldf, skipping others", async () => {
    await clear();
    const gldf = readFileSync(path.join(folder, "product.gldf"));
    const ies = readFileSync(path.join(ownFixtureDir, "..", "..", "..", "fuzz", "lm63_seeds", "e2002_sym0.ies"));
    await page.evaluate((ldt, archive, lm63) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(ldt)], "dropped.ldt"));
      transfer.items.add(new File([new Uint8Array(archive)], "dropped.gldf"));
      transfer.items.add(new File([new Uint8Array(lm63)], "lm63.ies"));
      transfer.items.add(new File(["x"], "readme.md"));
      document.getElementById("drop").dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true }));
    }, [...example], [...gldf], [...ies]);
    await shown(4);
    assert.deepEqual(await texts(".message"), ["IESNA file dropped.ies written",
      "IESNA file dropped.gldf_ldc_linea1200.ies written", "IESNA file dropped.gldf_ldc_utf8.ies written",
      "EULUMDAT file lm63.ldt written"]);
    assert.deepEqual(await texts("#skipped li"), ["readme.md: not an EULUMDAT (.ldt), LM-63 (.ies) or GLDF (.gldf) file"]);
  });

  // The published files, chosen at once: every message and every output
  // byte the program's, file by file.
  test("the published corpus converts in the page as the program converts it",
    { skip: !(hasCorpus && hasIesCorpus) && "no corpus beside the repository" }, async () => {
      await clear();
      const files = [corpusDir, corpusIesDir].flatMap((dir) => readdirSync(dir).sort()
        .filter((name) => /\.(ldt|ies)$/i.test(name)).map((name) => path.join(dir, name)));
      const native = files.map((file) => runNative(readFileSync(file), path.basename(file)));
      await pick(files, files.length);
      assert.deepEqual((await texts(".message")).sort(), native.flatMap((run) => run.messages).sort());
      const expected = native.flatMap((run) => run.outputs);
      await page.click("#zip");
      const entries = unzipSync(await downloaded("candorix-outputs.zip"));
      assert.deepEqual(Object.keys(entries).sort(), expected.map((o) => o.path).sort());
      for (const output of expected) {
        assert.equal(firstDifference(entries[output.path], output.bytes), null, output.path);
      }
    });

  test("GLDF members: code page 437 names decoded, every zip entry one safe file name", async () => {
    await clear();
    // Member names as an archiver without the UTF-8 flag writes them (0x81 0x94 is "üö" in code
    // page 437), and names that climb out of a folder, are absolute or hold what Windows can't store.
    const placeholder = "ldc/Leuchte_XY.ldt";
    const zip = zipSync({ [placeholder]: new Uint8Array(example), "../../../../etc/evil.ldt": new Uint8Array(example),
      "/abs/evil2.ldt": new Uint8Array(example), "ldc/a<b>.ldt": new Uint8Array(example) });
    const raw = Buffer.concat([Buffer.from("ldc/Leuchte_"), Buffer.from([0x81, 0x94]), Buffer.from(".ldt")]);
    const at = [];
    for (let i = zip.indexOf(Buffer.from(placeholder)[0]); i >= 0; i = zip.indexOf(0x6c, i + 1)) {
      if (Buffer.from(zip.subarray(i, i + placeholder.length)).toString("latin1") === placeholder) at.push(i);
    }
    assert.equal(at.length, 2);
    for (const i of at) zip.set(raw, i);
    await page.evaluate((bytes) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(bytes)], "evil.gldf"));
      document.getElementById("drop").dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true }));
    }, [...zip]);
    await shown(4);
    assert.deepEqual(await texts(".message"), ["IESNA file evil.gldf_etc_evil.ies written",
      "IESNA file evil.gldf_abs_evil2.ies written", "IESNA file evil.gldf_ldc_Leuchte_üö.ies written",
      "IESNA file evil.gldf_ldc_a_b_.ies written"]);
    // The headings name each member by its path inside the archive, as the command line's refusals do.
    assert.deepEqual(await texts("#results > details > summary"), ["evil.gldf/../../../../etc/evil.ldt",
      "evil.gldf//abs/evil2.ldt", "evil.gldf/ldc/Leuchte_üö.ldt", "evil.gldf/ldc/a<b>.ldt"]);
    await page.click("#zip");
    const entries = unzipSync(await downloaded("candorix-ies.zip"));
    assert.deepEqual(Object.keys(entries), ["evil.gldf_etc_evil.ies", "evil.gldf_abs_evil2.ies",
      "evil.gldf_ldc_Leuchte_üö.ies", "evil.gldf_ldc_a_b_.ies"]);
  });

  test("GLDF members of both kinds converted in name order; an archive with neither, or no zip, refused",
    async () => {
      await clear();
      const ies = readFileSync(path.join(ownFixtureDir, "..", "..", "..", "fuzz", "lm63_seeds", "e2002_sym0.ies"));
      // "ldc/Sym0.IES" sorts before "ldc/linea1200.ldt": the kinds are not converted one after the other.
      const archives = [
        ["both.gldf", zipSync({ "product.xml": new TextEncoder().encode("<Root/>"),
          "ldc/linea1200.ldt": new Uint8Array(example), "ldc/Sym0.IES": new Uint8Array(ies) })],
        ["neither.gldf", zipSync({ "product.xml": new TextEncoder().encode("<Root/>"),
          "ldc/lamp.ldt.txt": new Uint8Array(example), "ies/": new Uint8Array(0) })],
        ["cut.gldf", zipSync({ "ldc/linea1200.ldt": new Uint8Array(example) }).subarray(0, 200)],
      ];
      await page.evaluate((list) => {
        const transfer = new DataTransfer();
        for (const [name, bytes] of list) transfer.items.add(new File([new Uint8Array(bytes)], name));
        document.getElementById("drop").dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true }));
      }, archives.map(([name, bytes]) => [name, [...bytes]]));
      await shown(4);
      assert.deepEqual(await texts(".message"), ["EULUMDAT file both.gldf_ldc_Sym0.ldt written",
        "IESNA file both.gldf_ldc_linea1200.ies written", "Could not read file neither.gldf",
        "Could not read file cut.gldf"]);
      const reasons = await texts(".reason");
      assert.deepEqual(reasons.slice(0, 1), ["the GLDF archive holds no EULUMDAT (.ldt) or LM-63 (.ies) file"]);
      assert.match(reasons[1], /^not a readable GLDF \(zip\) archive: /);
      // The zip of outputs holds the files the command line writes for the
      // archive, under the names it gives them, in the same order.
      const native = runNative(archives[0][1], "both.gldf");
      assert.deepEqual(native.messages, ["EULUMDAT file both.gldf_ldc_Sym0.ldt written",
        "IESNA file both.gldf_ldc_linea1200.ies written"]);
      await page.click("#zip");
      const entries = unzipSync(await downloaded("candorix-outputs.zip"));
      assert.deepEqual(Object.keys(entries), native.outputs.map((o) => o.path));
      for (const output of native.outputs) {
        assert.equal(firstDifference(entries[output.path], output.bytes), null, output.path);
      }
    });

  test("GLDF members' outputs named as the command line names them: messages, downloads, zip entries",
    async () => {
      await clear();
      const ies = readFileSync(path.join(ownFixtureDir, "..", "..", "..", "fuzz", "lm63_seeds", "e2002_sym0.ies"));
      // Names that clash but for case, an .ies member holding EULUMDAT, a folder inside with
      // several lamp sets, an LM-63 member and one that is refused.
      const archive = zipSync({
        "A.LDT": new Uint8Array(example), "a.ies": new Uint8Array(example), "a.ldt": new Uint8Array(example),
        "ldc/three.ldt": new Uint8Array(inputs[1].bytes), "ldc/sym0.ies": new Uint8Array(ies),
        "ldc/cut.ldt": new Uint8Array(inputs[2].bytes), "product.xml": new TextEncoder().encode("<Root/>"),
      });
      const native = runNative(archive, "clash.gldf");
      assert.equal(native.status, 1);
      assert.deepEqual(native.messages, ["IESNA file clash.gldf_A.ies written",
        "IESNA file clash.gldf_a (2).ies written", "IESNA file clash.gldf_a (2) (2).ies written",
        "Could not read file clash.gldf/ldc/cut.ldt", "EULUMDAT file clash.gldf_ldc_sym0.ldt written",
        "IESNA file clash.gldf_ldc_three.i00 written", "IESNA file clash.gldf_ldc_three.i01 written",
        "IESNA file clash.gldf_ldc_three.i02 written"]);
      await page.evaluate((bytes) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([new Uint8Array(bytes)], "clash.gldf"));
        document.getElementById("drop").dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true }));
      }, [...archive]);
      await shown(6);
      assert.deepEqual(await texts(".message"), native.messages);
      assert.equal(await page.$eval("#status", (s) => s.textContent),
        "6 files, 1 refused, 6 IES files and 1 EULUMDAT file ready.");
      const links = await page.$$eval(".outputs a[download]", (as) => as.map((a) => [a.download, a.textContent]));
      assert.deepEqual(links, native.outputs.map((o) => [o.path, o.path]));
      const clashing = native.outputs[2];
      await page.evaluate((n) => [...document.querySelectorAll(".outputs a[download]")]
        .find((a) => a.download === n).click(), clashing.path);
      assert.equal(firstDifference(await downloaded(clashing.path), clashing.bytes), null, clashing.path);
      await page.click("#zip");
      const entries = unzipSync(await downloaded("candorix-outputs.zip"));
      assert.deepEqual(Object.keys(entries), native.outputs.map((o) => o.path));
      for (const output of native.outputs) {
        assert.equal(firstDifference(entries[output.path], output.bytes), null, output.path);
      }
    });

  // Many files, and in the page itself, as the third one is shown, Clear or
  // a new drop: nothing of the batch arrives after it.
  const many = path.join(work, "many");
  mkdirSync(many);
  const manyFiles = Array.from({ length: 120 }, (_, i) => {
    const file = path.join(many, `lamp${String(i).padStart(3, "0")}.ldt`);
    writeFileSync(file, example);
    return file;
  });
  async function interruptAtThird(action) {
    await clear();
    await page.evaluate((what, ldt) => {
      const results = document.getElementById("results");
      window.interrupted = new Promise((resolve) => {
        const observer = new MutationObserver(() => {
          if (results.children.length !== 3) return;
          observer.disconnect();
          if (what === "clear") {
            document.getElementById("clear").click();
          } else {
            const transfer = new DataTransfer();
            transfer.items.add(new File([new Uint8Array(ldt)], "new.ldt"));
            document.getElementById("drop").dispatchEvent(new DragEvent("drop", { dataTransfer: transfer,
              bubbles: true }));
          }
          resolve();
        });
        observer.observe(results, { childList: true });
      });
    }, action, [...example]);
    const input = await page.$("#files");
    await input.uploadFile(...manyFiles);
    await page.evaluate(() => window.interrupted);
  }

  test("Clear stops the batch in progress: nothing of it arrives later", async () => {
    await interruptAtThird("clear");
    await new Promise((resolve) => setTimeout(resolve, 1500));
    assert.deepEqual(await page.evaluate(() => [document.querySelectorAll("#results > details").length,
      document.querySelectorAll("#summary tbody tr").length, document.getElementById("status").textContent,
      document.getElementById("zip").disabled]), [0, 0, "", true]);
    // The page converts again afterwards.
    await pick([inputs[0].file], 1);
  });

  test("a new drop stops the batch in progress and converts what was dropped", async () => {
    await interruptAtThird("drop");
    await page.waitForFunction(() => /IES files ready/.test(document.getElementById("status").textContent),
      { timeout: 60_000 });
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.deepEqual(await texts("#results > details > summary"), ["lamp000.ldt", "lamp001.ldt", "lamp002.ldt",
      "new.ldt"]);
  });

  // Last: in Firefox it starts a browser of its own.
  test("the LM-63 edition: chosen, remembered, in the outputs, their names and the zip", async () => {
    await clear();
    assert.equal(await page.$eval("#lm63", (s) => s.value), "1995");
    await page.select("#lm63", "2019");
    await page.goto(pathToFileURL(pagePath).href);  // the page again, from its file
    await page.waitForSelector("body[data-ready=true]", { timeout: 30_000 });
    await watchDownloads();
    assert.equal(await page.$eval("#lm63", (s) => s.value), "2019");
    const chosen = [inputs[0], inputs[1]];
    await pick(chosen.map((i) => i.file), chosen.length);
    const expected = chosen.flatMap((i) => runNative(i.bytes, i.name, ["--lm63=2019"]).outputs);
    assert.deepEqual(expected.map((o) => o.path),
      ["linea1200.ies", "three_lamp_sets_00.ies", "three_lamp_sets_01.ies", "three_lamp_sets_02.ies"]);
    const links = await page.$$eval(".outputs a[download]", (as) => as.map((a) => a.download));
    assert.deepEqual(links, expected.map((o) => o.path));
    for (const [i, name] of links.entries()) {
      await page.evaluate((n) => [...document.querySelectorAll(".outputs a[download]")]
        .find((a) => a.download === n).click(), name);
      assert.equal(firstDifference(await downloaded(name), expected[i].bytes), null, name);
    }
    assert.deepEqual(await texts("#results > details:first-of-type .facts.read dd:last-of-type"), ["LM-63-2019"]);
    await page.click("#zip");
    const entries = unzipSync(await downloaded("candorix-ies-lm63-2019.zip"));
    assert.deepEqual(Object.keys(entries).sort(), expected.map((o) => o.path).sort());
    await clear();
    await page.select("#lm63", "1995");
  });

  test("follows a dark colour scheme", async () => {
    if (chromium) {
      await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
      assert.equal((await look(page)).background, "rgb(21, 25, 29)");
      await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "light" }]);
      assert.equal((await look(page)).background, "rgb(255, 255, 255)");
      return;
    }
    // puppeteer emulates media features in Firefox only over CDP: a browser of its own told to prefer dark.
    const dark = await puppeteer.launch({ browser: "firefox", executablePath: browserPath, headless: true,
      extraPrefsFirefox: { "layout.css.prefers-color-scheme.content-override": 0 } });
    try {
      const other = await dark.newPage();
      await other.goto(pathToFileURL(pagePath).href);
      assert.equal((await look(other)).background, "rgb(21, 25, 29)");
    } finally {
      await dark.close();
    }
  });

  test("asks for nothing beyond the page", () => {
    const pageUrl = pathToFileURL(pagePath).href;
    const others = requests.filter((url) => url !== pageUrl && !/^(blob|data):/.test(url));
    assert.deepEqual(others, []);
  });
});

// The npm package as a web developer uses it, in pages served over HTTP
// from this machine's loopback address: bundled with nothing external by
// esbuild (its README's recipe), by Vite and by webpack (no configuration
// for the module: they follow its new URL(..., import.meta.url) to the
// WebAssembly and emit it), and imported as it is by a plain module script.
describe(`the npm package in ${browserName}`, () => {
  const site = path.join(work, "site");
  let server;
  let origin;
  before(async () => {
    const project = path.join(work, "user");
    mkdirSync(project);
    writeFileSync(path.join(project, "package.json"), JSON.stringify({ name: "user", private: true, type: "module" }));
    const install = spawnSync(process.env.CANDORIX_NPM_COMMAND ?? "npm", ["install", "--offline", "--no-audit",
      "--no-fund", "--ignore-scripts", process.env.CANDORIX_TARBALL], { cwd: project, encoding: "utf8" });
    assert.equal(install.status, 0, install.stderr);
    writeFileSync(path.join(project, "app.js"), `
      import createCandorix from "candorix";
      import wasmUrl from "candorix/candorix_wasm.wasm";
      window.convertExample = async () => {
        const candorix = await createCandorix({ wasm: fetch(wasmUrl) });
        const result = candorix.convert(await (await fetch("/example.ldt")).arrayBuffer());
        return result.outputs.map((o) => [o.path, [...o.bytes]]);
      };
    `);
    mkdirSync(path.join(site, "bundle"), { recursive: true });
    const { build } = await import("esbuild");
    await build({ entryPoints: [path.join(project, "app.js")], bundle: true, format: "esm", platform: "browser",
      outdir: path.join(site, "bundle"), publicPath: "/bundle/", loader: { ".wasm": "file" }, logLevel: "warning" });
    const bundle = readFileSync(path.join(site, "bundle", "app.js"), "utf8");
    assert.doesNotMatch(bundle, /node:|readFile/, "node's modules reached the browser bundle");

    // The same app without the esbuild recipe: createCandorix() finds its WebAssembly itself.
    writeFileSync(path.join(project, "plain.js"), `
      import createCandorix from "candorix";
      window.convertExample = async () => {
        const candorix = await createCandorix();
        const result = candorix.convert(await (await fetch("/example.ldt")).arrayBuffer());
        return result.outputs.map((o) => [o.path, [...o.bytes]]);
      };
    `);
    const { build: viteBuild } = await import("vite");
    await viteBuild({ root: project, configFile: false, logLevel: "warn", base: "/vite/",
      build: { outDir: path.join(site, "vite"), emptyOutDir: true,
        rollupOptions: { input: path.join(project, "plain.js"), output: { entryFileNames: "app.js" } } } });
    const { default: webpack } = await import("webpack");
    const stats = await new Promise((resolve, reject) => webpack({
      mode: "production", target: "web", context: project, entry: "./plain.js",
      output: { path: path.join(site, "webpack"), filename: "app.js", publicPath: "/webpack/" },
    }, (error, result) => (error ? reject(error) : resolve(result))));
    assert.ok(!stats.hasErrors(), stats.toString("errors-only"));
    for (const bundler of ["vite", "webpack"]) {
      const app = readFileSync(path.join(site, bundler, "app.js"), "utf8");
      assert.doesNotMatch(app, /node:|readFile/, `node's modules reached the ${bundler} bundle`);
      writeFileSync(path.join(site, `${bundler}.html`),
        `<!doctype html><script ${bundler === "vite" ? 'type="module" ' : ""}src="/${bundler}/app.js"></script>`);
    }
    copyFileSync(path.join(examplesDir, "linea1200.ldt"), path.join(site, "example.ldt"));
    const pkg = path.join(project, "node_modules", "candorix");
    writeFileSync(path.join(site, "index.html"), "<!doctype html><title>module</title>");
    writeFileSync(path.join(site, "bundled.html"), '<!doctype html><script type="module" src="/bundle/app.js"></script>');
    const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };
    server = createServer((request, response) => {
      const url = new URL(request.url, "http://x");
      const file = url.pathname.startsWith("/pkg/") ? path.join(pkg, url.pathname.slice(5))
        : path.join(site, url.pathname);
      if (!existsSync(file) || !file.startsWith(work)) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { "content-type": types[path.extname(file)] ?? "application/octet-stream" });
      response.end(readFileSync(file));
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    origin = `http://127.0.0.1:${server.address().port}`;
  });
  after(() => server?.close());

  const native = runNative(example, "lamp.ldt");
  function assertExample(outputs) {
    assert.deepEqual(outputs.map(([name]) => name), ["lamp.ies"]);
    assert.equal(firstDifference(new Uint8Array(outputs[0][1]), native.outputs[0].bytes), null);
  }

  test("the page served over HTTP takes a real folder dropped from disk",
    { skip: !chromium && "a real drop needs Chromium's Input.dispatchDragEvent" }, async () => {
      copyFileSync(pagePath, path.join(site, "candorix.html"));
      const other = await browser.newPage();
      try {
        await other.goto(`${origin}/candorix.html`);
        await other.waitForSelector("body[data-ready=true]", { timeout: 30_000 });
        const box = await (await other.$("#drop")).boundingBox();
        const cdp = await other.createCDPSession();
        const data = { items: [], files: [folder], dragOperationsMask: 1 };
        for (const type of ["dragEnter", "dragOver", "drop"]) {
          await cdp.send("Input.dispatchDragEvent", { type, x: box.x + 20, y: box.y + 20, data });
        }
        await other.waitForFunction(() => /IES files ready/.test(document.getElementById("status").textContent),
          { timeout: 60_000 });
        const messages = await other.$$eval(".message", (ps) => ps.map((p) => p.textContent));
        assert.deepEqual(messages.sort(), folderNative.flatMap((e) => e.messages).sort());
      } finally {
        await other.close();
      }
    });

  test("bundled by esbuild with no externals", async () => {
    const other = await browser.newPage();
    try {
      await other.goto(`${origin}/bundled.html`);
      await other.waitForFunction(() => typeof window.convertExample === "function");
      assertExample(await other.evaluate(() => window.convertExample()));
    } finally {
      await other.close();
    }
  });

  for (const bundler of ["vite", "webpack"]) {
    test(`bundled by ${bundler === "vite" ? "Vite" : "webpack"} with no externals, its WebAssembly emitted as an asset`,
      async () => {
        const other = await browser.newPage();
        const fetched = [];
        other.on("request", (request) => fetched.push(new URL(request.url()).pathname));
        try {
          await other.goto(`${origin}/${bundler}.html`);
          await other.waitForFunction(() => typeof window.convertExample === "function");
          assertExample(await other.evaluate(() => window.convertExample()));
          const wasm = fetched.filter((name) => name.endsWith(".wasm"));
          assert.equal(wasm.length, 1, fetched.join(" "));
          assert.ok(wasm[0].startsWith(`/${bundler}/`), wasm[0]);
        } finally {
          await other.close();
        }
      });
  }

  // Vite's dev server pre-bundles the package into a folder without its
  // .wasm unless told not to; without the setting the error names it.
  async function viteDev(optimizeDeps) {
    const project = path.join(work, "user");
    mkdirSync(path.join(project, "public"), { recursive: true });
    copyFileSync(path.join(examplesDir, "linea1200.ldt"), path.join(project, "public", "example.ldt"));
    writeFileSync(path.join(project, "index.html"), '<!doctype html><script type="module" src="/plain.js"></script>');
    const { createServer: viteServer } = await import("vite");
    const dev = await viteServer({ root: project, configFile: false, logLevel: "silent", cacheDir: path.join(
      project, `.vite-${optimizeDeps ? "excluded" : "default"}`), server: { host: "127.0.0.1", port: 0 },
      optimizeDeps });
    await dev.listen();
    const other = await browser.newPage();
    try {
      await other.goto(dev.resolvedUrls.local[0]);
      await other.waitForFunction(() => typeof window.convertExample === "function", { timeout: 30_000 });
      return await other.evaluate(() => window.convertExample().catch((error) => error.message));
    } finally {
      await other.close();
      await dev.close();
    }
  }

  test("served by Vite's dev server with the README's optimizeDeps setting", async () => {
    assertExample(await viteDev({ exclude: ["candorix"] }));
  });

  test("served by Vite's dev server without it: the error names the setting", async () => {
    assert.match(await viteDev(undefined), /optimizeDeps: \{ exclude: \["candorix"\] \}/);
  });

  test("imported by a plain module script, its WebAssembly fetched beside it", async () => {
    const other = await browser.newPage();
    try {
      await other.goto(`${origin}/index.html`);
      assertExample(await other.evaluate(async () => {
        const { default: createCandorix } = await import("/pkg/browser.js");
        const candorix = await createCandorix();
        const result = candorix.convert(new Uint8Array(await (await fetch("/example.ldt")).arrayBuffer()));
        return result.outputs.map((o) => [o.path, [...o.bytes]]);
      }));
    } finally {
      await other.close();
    }
  });
});
