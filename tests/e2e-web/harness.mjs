// Shared by the browser tests: the built site served on 127.0.0.1 by the same command a player
// uses, headless Chromium as a phone (390x844 CSS px at 3 device pixels per CSS pixel, touch),
// the game's trace read from the console, and every page error, uncaught exception, failed request
// or WebGL error collected so a test can fail on it.
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const repo = path.resolve(here, "../..");
export const phone = { width: 390, height: 844, scale: 3 };

export function fail(message) {
    throw new Error(message);
}

// The site folder given on the command line, after the checks that make a missing piece obvious.
export function siteFromArgs() {
    const site = process.argv[2];
    if (!site || !fs.existsSync(path.join(site, "index.html")))
        fail(`usage: node ${path.basename(process.argv[1])} SITE_DIR (with index.html built in it)`);
    return path.resolve(site);
}

// scripts/serve-web on the port given (a free one by default); stop() cuts the network as a lost
// connection would, and sent() lists the addresses it has answered with 200 so far, in order.
export async function serve(site, port = 0) {
    const server = spawn(path.join(repo, "scripts/serve-web"), [site, String(port)], {
        stdio: ["ignore", "pipe", "pipe"],
    });
    let output = "";
    const bound = await new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`no server started: ${output}`)), 20000);
        const read = (chunk) => {
            output += chunk;
            const found = /port (\d+)/.exec(output);
            if (found) {
                clearTimeout(timer);
                resolve(Number(found[1]));
            }
        };
        server.stdout.on("data", read);
        server.stderr.on("data", read);
        server.on("exit", (code) => reject(new Error(`server exited (${code}): ${output}`)));
    });
    return {
        url: `http://127.0.0.1:${bound}/`,
        sent: () => [...output.matchAll(/"GET (\S+) HTTP\/[0-9.]+" 200 /g)].map((m) => m[1]),
        stop: () =>
            new Promise((resolve) => {
                if (server.exitCode !== null || server.signalCode !== null) return resolve();
                server.once("exit", resolve);
                server.kill("SIGTERM");
            }),
    };
}

function chromiumPath() {
    if (process.env.CHROMIUM) return process.env.CHROMIUM;
    try {
        return execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
    } catch {
        fail("chromium is not on PATH (bash scripts/setup installs it; or set CHROMIUM)");
    }
}

// Registered before the page's own scripts: every WebGL 2 context the page makes is checked for
// errors once per animation frame, so an error raised by any call shows up as a fault.
function watchWebGl() {
    window.__webglErrors = [];
    const make = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, attributes) {
        const gl = make.call(this, type, attributes);
        if (type === "webgl2" && gl && !gl.__watched) {
            gl.__watched = true;
            const check = () => {
                const error = gl.getError();
                if (error !== gl.NO_ERROR && !gl.isContextLost()) window.__webglErrors.push(error);
                requestAnimationFrame(check);
            };
            requestAnimationFrame(check);
        }
        return gl;
    };
}

// A phone-sized touch browser; lang "ru" gives a Russian browser (its --lang and its locale).
export async function launch({ lang = "en" } = {}) {
    const locale = lang === "ru" ? "ru-RU" : "en-US";
    const browser = await chromium.launch({
        executablePath: chromiumPath(),
        args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", `--lang=${locale}`],
    });
    const context = await browser.newContext({
        viewport: { width: phone.width, height: phone.height },
        deviceScaleFactor: phone.scale,
        isMobile: true,
        hasTouch: true,
        locale,
    });
    await context.addInitScript(watchWebGl);
    return { browser, context };
}

// One page of the game with its faults and its trace (the game prints one JSON object a line).
export class GamePage {
    constructor(context, page) {
        this.context = context;
        this.page = page;
        this.faults = [];
        this.trace = [];
        page.on("pageerror", (e) => this.faults.push(`uncaught: ${e.message}`));
        page.on("crash", () => this.faults.push("the page crashed"));
        page.on("requestfailed", (r) =>
            this.faults.push(`request failed: ${r.url()} (${r.failure()?.errorText})`),
        );
        page.on("response", (r) => {
            if (r.status() >= 400) this.faults.push(`HTTP ${r.status()} for ${r.url()}`);
        });
        page.on("console", (m) => {
            const text = m.text();
            if (m.type() === "error") this.faults.push(`console error: ${text}`);
            else if (/WebGL|GL_INVALID|GL ERROR/i.test(text)) this.faults.push(`WebGL: ${text}`);
            else if (m.type() === "log" && text.startsWith("{")) {
                try {
                    this.trace.push(JSON.parse(text));
                } catch {
                    // Not a trace line.
                }
            }
        });
    }

    static async open(context, url) {
        const page = await context.newPage();
        const game = new GamePage(context, page);
        await game.load(() => page.goto(url));
        return game;
    }

    // Runs the navigation and waits for the game's first drawn frame.
    async load(navigate) {
        this.trace = [];
        await navigate();
        await this.page.waitForFunction(() => window.Module && Module.rollpaintFirstFrame, null, {
            timeout: 60000,
        });
        await this.check();
    }

    async reload() {
        await this.load(() => this.page.reload());
    }

    // Throws with every fault seen so far.
    async check() {
        const gl = await this.page.evaluate(() => window.__webglErrors || []);
        for (const code of gl) this.faults.push(`WebGL error 0x${code.toString(16)}`);
        if (this.faults.length) fail(`the page reported:\n  ${this.faults.join("\n  ")}`);
    }

    // The first trace event matching every field of want, waiting up to seconds for it.
    async waitEvent(want, seconds = 30) {
        const matches = (e) => Object.entries(want).every(([k, v]) => e[k] === v);
        const deadline = Date.now() + seconds * 1000;
        for (;;) {
            const found = this.trace.find(matches);
            if (found) return found;
            if (Date.now() > deadline) fail(`no ${JSON.stringify(want)} in the trace after ${seconds} s`);
            await this.page.waitForTimeout(100);
        }
    }

    events(want) {
        return this.trace.filter((e) => Object.entries(want).every(([k, v]) => e[k] === v));
    }

    // Where an interface object with this role is, in CSS pixels, once it is on screen.
    async where(role, seconds = 20) {
        const handle = await this.page.waitForFunction(
            (r) => Module.rollpaintWhere && Module.rollpaintWhere(r),
            role,
            { timeout: seconds * 1000 },
        );
        return handle.jsonValue();
    }

    async tap(role) {
        const [x, y] = await this.where(role);
        await this.page.touchscreen.tap(x, y);
    }

    // A finger drag from the play area's centre, dx/dy in CSS pixels (y down), made of many small
    // moves a few milliseconds apart, as a real swipe arrives.
    async swipe(dx, dy, moves = 16) {
        const [x, y] = await this.where("playArea");
        const cdp = await this.context.newCDPSession(this.page);
        const point = (px, py) => [{ x: px, y: py, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
        await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: point(x, y) });
        for (let i = 1; i <= moves; ++i) {
            const at = point(x + (dx * i) / moves, y + (dy * i) / moves);
            await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: at });
            await this.page.waitForTimeout(8);
        }
        await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
        await cdp.detach();
    }

    // How many pixels of a screenshot lie within tolerance (per channel) of each colour.
    async countColours(png, colours, tolerance) {
        const counter = await this.context.newPage();
        try {
            return await counter.evaluate(
                async ({ data, colours: wanted, tolerance: tol }) => {
                    const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
                    const image = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
                    const canvas = new OffscreenCanvas(image.width, image.height);
                    const g = canvas.getContext("2d");
                    g.drawImage(image, 0, 0);
                    const px = g.getImageData(0, 0, image.width, image.height).data;
                    const rgb = wanted.map((hex) => [0, 2, 4].map((i) => parseInt(hex.substr(i, 2), 16)));
                    const counts = rgb.map(() => 0);
                    for (let p = 0; p < px.length; p += 4) {
                        rgb.forEach((c, i) => {
                            if (Math.abs(px[p] - c[0]) <= tol && Math.abs(px[p + 1] - c[1]) <= tol &&
                                Math.abs(px[p + 2] - c[2]) <= tol)
                                ++counts[i];
                        });
                    }
                    return counts;
                },
                { data: png.toString("base64"), colours, tolerance },
            );
        } finally {
            await counter.close();
        }
    }
}

// The skin's colour named key, as RRGGBB, from the content the site was built from.
export function skinColour(index, key) {
    const scene = JSON.parse(fs.readFileSync(path.join(repo, "assets/scene.json"), "utf8"));
    const value = scene.skins?.[index]?.[key];
    if (typeof value !== "string") fail(`no colour ${key} for skin ${index} in assets/scene.json`);
    return value.replace("#", "").slice(0, 6);
}

// Runs a test body with a served site and a phone browser, and always cleans both up.
export async function run(body, options) {
    const site = siteFromArgs();
    const server = await serve(site);
    const { browser, context } = await launch(options);
    try {
        await body({ site, server, context });
        console.log("ok");
    } catch (e) {
        console.error(`FAIL: ${e.message}`);
        process.exitCode = 1;
    } finally {
        await browser.close();
        await server.stop();
    }
}
