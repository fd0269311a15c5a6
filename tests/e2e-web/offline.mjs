// After one visit the game plays with the network gone: the service worker serves the whole build
// from its cache, having fetched no file the page fetched too. A new build served later replaces
// the cached one.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { GamePage, fail, run, serve } from "./harness.mjs";

await run(async ({ site, server, context }) => {
    // A copy of the site, so a newer build can take its place.
    const copy = fs.mkdtempSync(path.join(os.tmpdir(), "rollpaint-site-"));
    fs.cpSync(site, copy, { recursive: true });
    await server.stop();
    const live = await serve(copy);
    try {
        const game = await GamePage.open(context, `${live.url}?trace`);
        await game.page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, {
            timeout: 60000,
        });
        await game.page.evaluate(async () => {
            while (!(await caches.keys()).some((n) => n.startsWith("rollpaint-")))
                await new Promise((resolve) => setTimeout(resolve, 100));
        });
        const sent = live.sent();
        const twice = sent.filter((p, i) => sent.indexOf(p) !== i);
        if (twice.length) fail(`the first visit downloaded ${[...new Set(twice)].join(", ")} twice`);

        // A new build: its page differs and its worker carries a new stamp.
        const edit = (name, from, to) => {
            const file = path.join(copy, name);
            fs.writeFileSync(file, fs.readFileSync(file, "utf8").replace(from, to));
        };
        edit("index.html", "<title>Rollpaint", "<title>Rollpaint (new)");
        edit("sw.js", /rollpaint-[0-9a-f]+/, "rollpaint-0000");
        // The browser looks for a new worker when asked (or on a visit), at a moment of its
        // choosing: here about a minute later. Then the new build replaces the old one.
        await game.page.evaluate(async () => {
            await (await navigator.serviceWorker.getRegistration()).update();
            while ((await caches.keys()).join() !== "rollpaint-0000")
                await new Promise((resolve) => setTimeout(resolve, 100));
        });
        await game.reload();
        const title = await game.page.title();
        if (title !== "Rollpaint (new)") fail(`the visit after a new build still shows "${title}"`);

        await live.stop();
        await game.reload();
        await game.waitEvent({ event: "panel", name: "ConsentPanel", active: true });
        await game.check();
    } finally {
        await live.stop();
        fs.rmSync(copy, { recursive: true, force: true });
    }
});
