// Plays the browser build to a level's win wave, as bench/window_bench.sh does on the desktop:
// floor_level_setup (from a desktop build) names the level's board and writes the solver's swipes
// as a play script; the page's store is seeded as that program seeds the desktop's (the level
// reached, the consent given) before the game loads; then Play is tapped and each swipe is made
// with the keyboard once the ball has stopped.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { GamePage, fail } from "../../tests/e2e-web/harness.mjs";

const settleMs = 300;
const keys = { right: "ArrowRight", left: "ArrowLeft", up: "ArrowUp", down: "ArrowDown" };

// The board's figures (level, pieces, rows, ...) and the swipes that solve it.
export function levelSetup(build, dir, level = 80) {
    const setup = path.join(build, "bench/floor/floor_level_setup");
    if (!fs.existsSync(setup))
        fail(`missing ${setup}; build it: cmake --build ${build} --target floor_level_setup`);
    const script = path.join(dir, "level.script");
    const line = execFileSync(setup, [path.join(dir, "data"), script, String(level)], {
        encoding: "utf8",
    });
    const board = Object.fromEntries(line.trim().split(" ").map((kv) => kv.split("=")));
    board.swipes = fs
        .readFileSync(script, "utf8")
        .split("\n")
        .filter((l) => l.startsWith("swipe "))
        .map((l) => l.slice(6));
    return board;
}

function seedStore(level) {
    localStorage.setItem("rollpaint.Level", `i:${level - 1}`);  // stored zero-based
    localStorage.setItem("rollpaint.PrivacyPolicyOnStart", "i:1");
}

// Opens the game at url (a fresh context) and returns once the board's win wave has begun.
export async function playToWave(context, url, board) {
    await context.addInitScript(seedStore, Number(board.level));
    const game = await GamePage.open(context, url);
    await game.tap("nextButton");
    await game.waitEvent({ event: "panel", name: "PlayPanel", active: true });
    // The ball takes input a moment after the panel opens.
    await game.page.waitForTimeout(1500);
    // A roll ends in an impact, but the last one in the win.
    const win = { event: "win", level: Number(board.level) };
    const rolls = () => game.events({ event: "trigger", object: "ViewAnimation" }).length;
    for (const word of board.swipes) {
        const before = rolls();
        await game.page.keyboard.press(keys[word]);
        const deadline = Date.now() + 30000;
        while (rolls() === before && !game.events(win).length) {
            if (Date.now() > deadline) fail(`level ${board.level}: a swipe ${word} rolled nothing`);
            await game.page.waitForTimeout(20);
        }
        // The ball takes the next swipe once the impact has settled.
        await game.page.waitForTimeout(settleMs);
    }
    await game.waitEvent(win);
    return game;
}
