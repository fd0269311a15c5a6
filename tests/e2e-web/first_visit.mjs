// A first visit on a phone, played with the finger: the consent screen, a tap to accept, a tap on
// Play, level 1 solved with swipes made of many small touch moves, the win panel, level 2; sound
// running from the first tap; the board in the skin's colours, painted where the ball went; and a
// reload that comes back to level 2.
import { GamePage, fail, phone, run, skinColour } from "./harness.mjs";

// Lighting shades each cell a little: unpainted shades need a tight match, painted ones less so.
const cellTolerance = 5;
const trackTolerance = 14;
// Level 1's ten floor cells are each about 150x140 device pixels at this phone's size.
const cellArea = 150 * 140;

// A roll ends in a bump against a wall, or where the win stops the ball. The win can come
// mid-roll, and a ball already on a cell's centre then settles there with no bump.
async function rollsDone(game) {
    return (
        game.events({ event: "trigger", object: "ViewAnimation" }).length +
        game.events({ event: "win" }).length
    );
}

async function roll(game, dx, dy) {
    const before = await rollsDone(game);
    await game.swipe(dx, dy);
    const deadline = Date.now() + 30000;
    while ((await rollsDone(game)) === before) {
        if (Date.now() > deadline) fail(`a swipe of (${dx}, ${dy}) rolled nothing`);
        await game.page.waitForTimeout(100);
    }
}

// The loudest sample the page's audio graph carries within a few seconds; 0 when it never ran.
async function loudestSample(page) {
    return page.evaluate(async () => {
        const audio = Module.rollpaintAudio;
        if (!audio) return 0;
        const samples = new Float32Array(audio.analyser.fftSize);
        let loudest = 0;
        for (let i = 0; i < 50 && loudest < 0.01; ++i) {
            await new Promise((resolve) => setTimeout(resolve, 100));
            if (audio.context.state !== "running") continue;
            audio.analyser.getFloatTimeDomainData(samples);
            for (const s of samples) loudest = Math.max(loudest, Math.abs(s));
        }
        return loudest;
    });
}

await run(async ({ server, context }) => {
    const game = await GamePage.open(context, `${server.url}?trace&seed=7`);
    const { page } = game;
    const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    if (canvas[0] !== phone.width * phone.scale || canvas[1] !== phone.height * phone.scale)
        fail(`the canvas is ${canvas.join("x")} pixels, not the phone's whole screen`);

    await game.waitEvent({ event: "panel", name: "ConsentPanel", active: true });
    if (await page.evaluate(() => Module.rollpaintAudio !== undefined))
        fail("sound started before any tap");
    await game.tap("acceptButton");
    await game.waitEvent({ event: "save", key: "PrivacyPolicyOnStart", value: 1 });
    const loudest = await loudestSample(page);
    if (loudest < 0.01) fail(`the audio graph carries only silence after the first tap (peak ${loudest})`);

    await game.tap("nextButton");
    await game.waitEvent({ event: "panel", name: "PlayPanel", active: true });
    // The ball takes input a moment after the panel opens.
    await page.waitForTimeout(1500);
    const skin = game.events({ event: "skin" }).at(-1).index;
    const [cell0, cell1, track0, track1] = ["cell0", "cell1", "track0", "track1"].map((k) =>
        skinColour(skin, k),
    );
    const [light, dark] = await game.countColours(await page.screenshot(), [cell0, cell1], cellTolerance);
    const [paint0, paint1] = await game.countColours(
        await page.screenshot(),
        [track0, track1],
        trackTolerance,
    );
    console.log(`skin ${skin} before: cells ${light}/${dark}, paint ${paint0}/${paint1}`);
    if (light < 2 * cellArea || dark < 2 * cellArea)
        fail(`the unpainted cells (#${cell0}, #${cell1}) cover only ${light} and ${dark} pixels`);
    if (paint0 + paint1 > cellArea / 2) fail(`paint covers ${paint0 + paint1} pixels before any roll`);

    for (const [dx, dy] of [[120, 0], [0, 120], [-120, 0], [0, -120]]) await roll(game, dx, dy);
    await game.waitEvent({ event: "win", level: 1 });
    const painted = new Set(game.events({ event: "paint" }).map((e) => `${e.col},${e.row}`));
    if (painted.size !== 10) fail(`the win came with ${painted.size} of 10 cells painted`);
    await game.waitEvent({ event: "panel", name: "WinPanel", active: true });
    await game.where("nextButton");
    const after = await page.screenshot();
    const [track, cells] = await Promise.all([
        game.countColours(after, [track0, track1], trackTolerance),
        game.countColours(after, [cell0, cell1], cellTolerance),
    ]);
    console.log(`after: cells ${cells.join("/")}, paint ${track.join("/")}`);
    if (track[0] + track[1] < 6 * cellArea)
        fail(`the painted colours (#${track0}, #${track1}) cover only ${track[0] + track[1]} pixels`);
    if (cells[0] + cells[1] > cellArea) fail(`unpainted floor still covers ${cells[0] + cells[1]} pixels`);

    await game.tap("nextButton");
    await game.waitEvent({ event: "board", level: 2 });
    await game.waitEvent({ event: "save", key: "Level", value: 1 });

    await game.reload();
    await game.waitEvent({ event: "board", level: 2 }, 10);
    if (game.events({ event: "board", level: 1 }).length) fail("the reload built level 1 again");
    await game.waitEvent({ event: "label", name: "LevelLabel", text: "Level 2" });
    await game.check();
});
