// candorix.html in headless Chromium, opened from disk: files set on #files,
// then the messages, the downloads (names and bytes against the native
// command line), the polar diagrams, the zip, the keyboard, a phone's width,
// bad input, and no request beyond the page itself.
import assert from "node:assert/strict";
import { copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { pathToFileURL } from "node:url";
import { unzipSync } from "fflate";
import puppeteer from "puppeteer-core";
import { createServer } from "node:http";
import {
  artifactDir, examplesDir, firstDifference, npmDir, ownFixtureDir, runNative, temporaryDirectory,
} from "./support.mjs";

const pagePath = process.env.CANDORIX_PAGE;
const chromium = process.env.CANDORIX_CHROMIUM;
const work = temporaryDirectory("candorix-page-");
const downloads = path.join(work, "downloads");
mkdirSync(downloads);
mkdirSync(artifactDir, { recursive: true });

// The three files the page gets first, copied under the names it will see.
const inputs = [
  [examplesDir, "linea1200.ldt"],             // one lamp set
  [ownFixtureDir, "three_lamp_sets.ldt"],     // three
  [ownFixtureDir, "ends_early.ldt"],          // refused
].map(([dir, name]) => {
  copyFileSync(path.join(dir, name), path.join(work, name));
  return { name, file: path.join(work, name), native: runNative(readFileSync(path.join(dir, name)), name) };
});

let browser;
let page;
const requests = [];

before(async () => {
  assert.ok(pagePath && existsSync(pagePath), `no page at ${pagePath}`);
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: false,  // the flags below, as given, instead of puppeteer's choice
    userDataDir: path.join(work, "profile"),
    args: ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync", "--hide-scrollbars",
      ...(process.getuid?.() === 0 ? ["--no-sandbox"] : [])],
  });
  page = await browser.newPage();
  page.on("request", (request) => requests.push(request.url()));
  page.on("pageerror", (error) => requests.push(`page error: ${error.message}`));
  await page.setViewport({ width: 1000, height: 900 });
  const cdp = await page.createCDPSession();
  await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  await page.goto(pathToFileURL(pagePath).href);
  await page.waitForSelector("body[data-ready=true]", { timeout: 30_000 });
  console.log(`page ready ${await page.$eval("body", (b) => b.dataset.readyAfterMs)} ms after navigation`);
});

after(async () => {
  await browser?.close();
  rmSync(work, { recursive: true, force: true });
});

// Waits until the page has shown `expected` results in all.
function shown(expected) {
  return page.waitForFunction((n) => document.querySelectorAll("#results > li").length === n &&
    /IES files? ready/.test(document.getElementById("status").textContent), { timeout: 120_000 }, expected);
}

// Sets `files` on the input `selector` (#files by default) and waits for `expected` results in all.
async function pick(files, expected, selector = "#files") {
  const input = await page.$(selector);
  await input.uploadFile(...files);
  await shown(expected);
}

const texts = (selector) => page.$$eval(selector, (nodes) => nodes.map((n) => n.textContent));

describe("the page", () => {
  test("shows the command line's messages and offers its exact outputs", async () => {
    await pick(inputs.map((i) => i.file), 3);
    assert.deepEqual(await texts(".message"), inputs.flatMap((i) => i.native.messages));
    const expected = inputs.flatMap((i) => i.native.outputs);
    assert.equal(expected.length, 4);
    assert.deepEqual(await page.$$eval("a[download]", (links) => links.map((a) => a.getAttribute("download"))),
      expected.map((o) => o.path));
    // Each link's bytes, fetched back from the page.
    const fetched = await page.$$eval("a[download]", (links) => Promise.all(links.map(async (a) => {
      const bytes = new Uint8Array(await (await fetch(a.href)).arrayBuffer());
      let text = "";
      for (const b of bytes) text += String.fromCharCode(b);
      return btoa(text);
    })));
    fetched.forEach((base64, i) => {
      assert.equal(firstDifference(new Uint8Array(Buffer.from(base64, "base64")), expected[i].bytes), null,
        expected[i].path);
    });
  });

  test("says what was read and why a file was refused", async () => {
    const items = await page.$$eval("#results > li", (lis) => lis.map((li) => ({
      heading: li.querySelector("h2").textContent,
      facts: [...li.querySelectorAll(".facts dd")].map((dd) => dd.textContent),
      reason: li.querySelector(".reason")?.textContent ?? null,
      lampRows: li.querySelectorAll(".lamps tbody tr").length,
    })));
    assert.deepEqual(items.map((i) => i.heading), inputs.map((i) => i.name));
    assert.deepEqual(items[0].facts, ["Linea 1200 recessed linear luminaire, opal diffuser",
      "4: to the C0-C180 and C90-C270 planes", "1"]);
    assert.equal(items[1].facts[2], "3");
    assert.deepEqual(items.map((i) => i.lampRows), [1, 3, 0]);
    assert.match(items[2].reason, /^line \d+: .+/);
  });

  test("draws one curve per plane pair for each converted file", async () => {
    const diagrams = await page.$$eval("#results > li", (lis) => lis.map((li) =>
      [...li.querySelectorAll("svg path.curve")].map((p) => ({
        planes: p.dataset.planes,
        points: (p.getAttribute("d").match(/[ML]/g) ?? []).length,
      }))));
    // 19 gamma angles on each side of the nadir.
    const curves = [{ planes: "C0-C180", points: 38 }, { planes: "C90-C270", points: 38 }];
    assert.deepEqual(diagrams, [curves, curves, []]);
    await page.screenshot({ path: path.join(artifactDir, "page.png"), fullPage: true });
    // The page with its first file, as the README shows it.
    await page.setViewport({ width: 900, height: 1060 });
    await page.screenshot({ path: path.join(artifactDir, "page-first-file.png") });
    await page.setViewport({ width: 1000, height: 900 });
  });

  test("is used with the keyboard: every control and link in the tab order, zip by Enter", async () => {
    await page.focus("body");
    const reached = [];
    for (let i = 0; i < 20; ++i) {
      await page.keyboard.press("Tab");
      reached.push(await page.evaluate(() => {
        const e = document.activeElement;
        return e.id ? `#${e.id}` : e.getAttribute("download") ?? e.tagName;
      }));
    }
    for (const wanted of ["#files", "#folder", "#zip", "#clear", ...inputs.flatMap((i) => i.native.outputs)
      .map((o) => o.path)]) {
      assert.ok(reached.includes(wanted), `${wanted} not reached by Tab: ${reached.join(" ")}`);
    }
    await page.focus("#zip");
    await page.keyboard.press("Enter");
    const zipPath = path.join(downloads, "candorix-ies.zip");
    for (let i = 0; i < 100 && !existsSync(zipPath); ++i) await new Promise((r) => setTimeout(r, 100));
    const entries = unzipSync(new Uint8Array(readFileSync(zipPath)));
    const expected = inputs.flatMap((i) => i.native.outputs);
    assert.deepEqual(Object.keys(entries).sort(), expected.map((o) => o.path).sort());
    for (const output of expected) assert.equal(firstDifference(entries[output.path], output.bytes), null);
  });

  test("fits a phone's width", async () => {
    // (isMobile would reload the page and lose the results.)
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2 });
    assert.equal(await page.$$eval("#results > li", (lis) => lis.length), 3);
    const overflowing = await page.evaluate(() => {
      const width = document.documentElement.clientWidth;
      return [...document.body.querySelectorAll("*")].filter((e) => e.getBoundingClientRect().right > width + 0.5)
        .map((e) => `${e.tagName}.${e.className.baseVal ?? e.className}`);
    });
    assert.deepEqual(overflowing, [], "wider than a phone's screen");
    await page.screenshot({ path: path.join(artifactDir, "page-phone.png"), fullPage: true });
    await page.setViewport({ width: 1000, height: 900 });
  });

  test("refuses bad files and stays usable", async () => {
    await page.click("#clear");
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

  test("takes the .ldt files of a folder at any depth, and dropped files", async () => {
    await page.click("#clear");
    const folder = path.join(work, "lamps");
    mkdirSync(path.join(folder, "sub"), { recursive: true });
    copyFileSync(inputs[0].file, path.join(folder, "linea1200.ldt"));
    copyFileSync(inputs[1].file, path.join(folder, "sub", "three_lamp_sets.LDT"));
    writeFileSync(path.join(folder, "notes.txt"), "not photometry");
    await pick([folder], 2, "#folder");
    const expected = [
      runNative(readFileSync(inputs[0].file), "lamps/linea1200.ldt"),
      runNative(readFileSync(inputs[1].file), "lamps/sub/three_lamp_sets.LDT"),
    ];
    assert.deepEqual((await texts(".message")).sort(), expected.flatMap((e) => e.messages).sort());
    assert.deepEqual((await page.$$eval("a[download]", (links) => links.map((a) => a.download))).sort(),
      ["linea1200.ies", "three_lamp_sets.i00", "three_lamp_sets.i01", "three_lamp_sets.i02"]);

    const bytes = [...readFileSync(inputs[0].file)];
    await page.evaluate((content) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(content)], "dropped.ldt"));
      document.getElementById("drop").dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true }));
    }, bytes);
    await shown(3);
    assert.equal((await texts(".message")).at(-1), "IESNA file dropped.ies written");
  });

  test("asks for nothing beyond the page", () => {
    const pageUrl = pathToFileURL(pagePath).href;
    const others = requests.filter((url) => url !== pageUrl && !/^(blob|data):/.test(url));
    assert.deepEqual(others, []);
    assert.ok(readdirSync(downloads).length >= 1);
  });
});

// The npm package in a page of its own, served over HTTP from this machine's
// loopback address: it fetches its WebAssembly beside itself.
test("the npm package loads and converts in a browser page", async () => {
  const example = readFileSync(path.join(examplesDir, "linea1200.ldt"));
  const files = {
    "/index.html": ["text/html", "<!doctype html><title>module</title>"],
    "/example.ldt": ["application/octet-stream", example],
    "/candorix.js": ["text/javascript", readFileSync(path.join(npmDir, "candorix.js"))],
    "/candorix_wasm.js": ["text/javascript", readFileSync(path.join(npmDir, "candorix_wasm.js"))],
    "/candorix_wasm.wasm": ["application/wasm", readFileSync(path.join(npmDir, "candorix_wasm.wasm"))],
  };
  const server = createServer((request, response) => {
    const file = files[request.url];
    response.writeHead(file ? 200 : 404, { "content-type": file ? file[0] : "text/plain" });
    response.end(file ? file[1] : "");
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  try {
    const modulePage = await browser.newPage();
    await modulePage.goto(`http://127.0.0.1:${server.address().port}/index.html`);
    const outputs = await modulePage.evaluate(async () => {
      const { default: createCandorix } = await import("./candorix.js");
      const candorix = await createCandorix();
      const bytes = new Uint8Array(await (await fetch("./example.ldt")).arrayBuffer());
      const result = candorix.convert(bytes, "lamp.ldt");
      return result.outputs.map((o) => [o.path, [...o.bytes]]);
    });
    await modulePage.close();
    const native = runNative(example, "lamp.ldt");
    assert.deepEqual(outputs.map(([name]) => name), ["lamp.ies"]);
    assert.equal(firstDifference(new Uint8Array(outputs[0][1]), native.outputs[0].bytes), null);
  } finally {
    server.close();
  }
});
