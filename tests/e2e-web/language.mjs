// A browser set to Russian shows the game in Russian from the first screen on, drawn with the
// browser's own fonts.
import { GamePage, run } from "./harness.mjs";

await run(
    async ({ server, context }) => {
        const game = await GamePage.open(context, `${server.url}?trace`);
        await game.waitEvent({ event: "label", name: "Title", text: "Ваша конфиденциальность" });
        await game.waitEvent({ event: "label", name: "Text", text: "Принять" });
        await game.tap("acceptButton");
        await game.where("nextButton");
        await game.waitEvent({ event: "label", name: "Text", text: "Играть" });
        await game.tap("nextButton");
        await game.waitEvent({ event: "panel", name: "PlayPanel", active: true });
        await game.waitEvent({ event: "label", name: "LevelLabel", text: "Уровень 1" });
        await game.waitEvent({ event: "label", name: "Text", text: "Пропустить" });
        await game.check();
    },
    { lang: "ru" },
);
