// CPU time of a browser this process launched: every process of it (the browser, the page's
// renderer, the GPU process where SwiftShader rasterises, the audio and network services), user
// plus system, all threads, read from /proc. A process's figure includes its threads that have
// already ended.
import { execFileSync } from "node:child_process";
import fs from "node:fs";

const ticksPerSecond = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }));

function read(file) {
    try {
        return fs.readFileSync(file, "utf8");
    } catch {
        return null;  // the process has just ended
    }
}

// pid -> [parent pid, CPU microseconds] for every process on the machine.
function processTable() {
    const table = new Map();
    for (const name of fs.readdirSync("/proc")) {
        if (!/^\d+$/.test(name)) continue;
        const stat = read(`/proc/${name}/stat`);
        if (!stat) continue;
        // The fields after the command's closing parenthesis; the command itself may hold spaces.
        const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
        const ticks = Number(fields[11]) + Number(fields[12]);
        table.set(Number(name), [Number(fields[1]), (ticks * 1e6) / ticksPerSecond]);
    }
    return table;
}

// What a Chromium process does, from its --type switch; the browser process has none. Chromium
// rewrites its processes' titles, which joins their arguments with spaces.
function kind(pid) {
    const args = (read(`/proc/${pid}/cmdline`) || "").split(/[\0 ]/);
    const type = args.find((a) => a.startsWith("--type="));
    if (!type) return "browser";
    const service = args.find((a) => a.startsWith("--utility-sub-type="));
    return service ? service.slice(service.lastIndexOf(".") + 1) : type.slice(7);
}

// The browsers this process has started: children whose command line is a Chromium's.
export function browserPids() {
    const pids = [];
    for (const [pid, [parent]] of processTable()) {
        if (parent !== process.pid) continue;
        if ((read(`/proc/${pid}/cmdline`) || "").includes("--remote-debugging-pipe")) pids.push(pid);
    }
    return pids;
}

// CPU microseconds so far of root and every process under it, by kind, and their total.
export function treeCpu(root) {
    const table = processTable();
    const byKind = {};
    let total = 0;
    const visit = (pid) => {
        const [, cpu] = table.get(pid) || [0, 0];
        const k = kind(pid);
        byKind[k] = (byKind[k] || 0) + cpu;
        total += cpu;
        for (const [child, [parent]] of table) if (parent === pid) visit(child);
    };
    visit(root);
    return { total, byKind };
}
