#!/usr/bin/env python3
"""Rappel in play against the bare floor programs, every measure of the performance table in one go.

Run through bench/compare.sh (which builds nothing: build the release preset first). The game is
measured in play on a shipped level (the tallest by default, --level N): a held press from the
menu and a steady sideways drag (bench/support/PlayOnLevel.h). Each measure runs Rappel and its
floor alternately, `--runs` times, and reports the medians and their ratio. Frame rows take the
median and p95 of each run's presented frames; the floors ask for the window Rappel asks for
(GL 3.3 core, 24-bit depth). Windowed measures run on Xvfb servers of this script's own: one
free to use every core, one started under `taskset -c CORES` (--two-cores) with its clients.
"""

import argparse
import json
import math
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BOT_LEVELS = (1, 20, 40, 61)
HOLD = (270, 200)  # the menu's hold point, pixels from the bottom-left


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"), help="release build folder")
    parser.add_argument("--level", type=int, default=0, help="shipped level played (default: the tallest)")
    parser.add_argument("--runs", type=int, default=7, help="interleaved runs per measure")
    parser.add_argument("--two-cores", default="0,1", help="the cores of the two-core rows (taskset -c)")
    parser.add_argument("--one-core", default="", help="the core of the report's row (default: the first of --two-cores)")
    parser.add_argument("--callgrind-frames", type=int, default=300, help="frames counted by callgrind")
    parser.add_argument("--only", default="", help="comma-separated measures to run (default: all but report)")
    parser.add_argument("--report-seeds", type=int, default=20, help="careless seeds of the report row")
    return parser.parse_args()


def shipped_levels():
    """Floor counts of the shipped levels in play order, as the game numbers them."""
    with open(os.path.join(ROOT, "assets", "settings", "levels.json")) as f:
        sets = json.load(f)["sets"]
    floors = []
    for name in sets:
        with open(os.path.join(ROOT, "assets", name + ".json")) as f:
            floors += [level.get("floors", 0) for level in json.load(f)["levels"]]
    return floors


def tallest_level():
    floors = shipped_levels()
    return max(range(len(floors)), key=lambda i: (floors[i], i)) + 1


class Xvfb:
    """An Xvfb server on a display it picks itself; `prefix` pins it (and nothing else)."""

    def __init__(self, prefix):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            prefix + ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "2048x2048x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            self.display = ":" + pipe.readline().strip()

    def close(self):
        self.process.terminate()
        self.process.wait()


def play_script(path, frames, press_at=130):
    """The benchmarks' play as a --script: pressed on the menu at `press_at`, then dragged."""
    events = [{"frame": press_at, "down": list(HOLD)}]
    for frame in range(press_at + 1, frames + 1):
        x = HOLD[0] + 90.0 * math.sin((frame - press_at) * 2 * math.pi / 120)
        events.append({"frame": frame, "move": [round(x, 2), HOLD[1]]})
    with open(path, "w") as f:
        json.dump({"events": events}, f)
    return path


class Bench:
    def __init__(self, args):
        self.args = args
        self.level = args.level or tallest_level()
        self.two_cores = ["taskset", "-c", args.two_cores]
        self.one_core = ["taskset", "-c", args.one_core or args.two_cores.split(",")[0].split("-")[0]]
        self.rappel = os.path.join(args.build, "rappel")
        self.scene_frame = os.path.join(args.build, "bench", "bench_scene_frame")
        floors = os.path.join(args.build, "bench", "floor")
        self.floor_window = os.path.join(floors, "bench_floor_window")
        self.floor_shade_once = os.path.join(floors, "bench_floor_shade_once")
        for program in (self.rappel, self.scene_frame, self.floor_window, self.floor_shade_once):
            if not os.access(program, os.X_OK):
                sys.exit(f"compare: {program} is missing: cmake --preset release && cmake --build --preset release")
        # A build from before the render scale takes no --render-scale (and keeps scale 1).
        self.has_render_scale = subprocess.run(
            [self.scene_frame, "--render-scale", "1", "--benchmark_list_tests=true"],
            capture_output=True).returncode == 0
        # Older builds lack the renderer's CPU row: it is left out for them.
        self.has_prepare = "BM_ScenePrepareFrame" in subprocess.run(
            [self.scene_frame, "--benchmark_list_tests=true"], capture_output=True, text=True).stdout
        self.work = tempfile.mkdtemp(prefix="rappel-compare-")
        # A returning player: the save folder and the cache folder persist from run to run.
        self.save_dir = os.path.join(self.work, "save")
        self.cache_home = os.path.join(self.work, "cache")
        self.script = play_script(os.path.join(self.work, "play.json"), 600)
        self.all_server = Xvfb([])
        self.two_server = Xvfb(self.two_cores)

    def close(self):
        self.all_server.close()
        self.two_server.close()
        shutil.rmtree(self.work, ignore_errors=True)

    def env(self, server, cache_home=None):
        env = dict(os.environ)
        # SDL's dummy audio driver opens a device and pulls the mixer, as a speaker would.
        env.update(DISPLAY=server.display, LIBGL_ALWAYS_SOFTWARE="1", RAPPEL_LOG="debug", SDL_AUDIODRIVER="dummy",
                   XDG_CACHE_HOME=cache_home or self.cache_home)
        return env

    def rappel_args(self, *extra):
        return [self.rappel, "--level", str(self.level), "--save-dir", self.save_dir, *extra]

    # --- one sample of each kind ---------------------------------------------------------------
    @staticmethod
    def run(command, env):
        result = subprocess.run(command, env=env, capture_output=True, text=True)
        if result.returncode != 0:
            raise RuntimeError(f"{' '.join(command)} failed:\n{result.stderr[-2000:]}")
        return result

    def first_frame(self, command, env):
        """ms from launching the process to its first presented frame (its own report)."""
        launched = time.monotonic_ns() / 1e6
        result = self.run(command, env)
        match = re.search(r"first frame presented at ([0-9.]+) ms", result.stdout + result.stderr)
        if not match:
            raise RuntimeError(f"{command[0]} did not report its first frame:\n{result.stderr[-2000:]}")
        return {"": float(match.group(1)) - launched}

    def whole_run(self, command, env):
        """ms from launching the process to its exit."""
        started = time.monotonic()
        self.run(command, env)
        return {"": (time.monotonic() - started) * 1e3}

    def benchmark(self, name, env, prefix=(), extra=()):
        """Google Benchmark counters of `name` on the played level."""
        command = [*prefix, self.scene_frame, "--level", str(self.level), *extra,
                   f"--benchmark_filter=^{name}(/|$)", "--benchmark_format=json", "--benchmark_min_time=2"]
        result = subprocess.run(command, env=env, capture_output=True, text=True)
        try:
            run = json.loads(result.stdout)["benchmarks"][0]
            if run.get("error_occurred"):
                raise RuntimeError(run.get("error_message"))
            return run
        except (ValueError, KeyError, IndexError) as error:
            raise RuntimeError(f"{name} failed ({error}):\n{result.stderr[-2000:]}")

    def window_frames(self, env, prefix=(), window="540x960", render_scale=None):
        extra = ["--window", window]
        if render_scale and self.has_render_scale:
            extra += ["--render-scale", render_scale]
        run = self.benchmark("BM_SceneWindowFrame", env, prefix, extra)
        keys = ("median_ms", "p95_ms", "draws", "triangles", "fragments", "overdraw", "gpu_MB", "render_scale")
        return {key: run[key] for key in keys if key in run}

    def logic_frames(self):
        run = self.benchmark("BM_SceneHeadlessFrame", self.env(self.all_server))
        return {key: run[key] for key in ("median_us", "p99_us") if key in run}

    def prepare_frames(self):
        run = self.benchmark("BM_ScenePrepareFrame", self.env(self.all_server))
        return {key: run[key] for key in ("median_us", "p99_us") if key in run}

    def floor_frames(self, program, env, prefix=(), window="540x960", frames=600):
        result = self.run([*prefix, program, "--window", window, "--frames", str(frames)], env)
        match = re.search(r"median ([0-9.]+) ms p95 ([0-9.]+) ms", result.stdout)
        if not match:
            raise RuntimeError(f"{program} printed no frame times:\n{result.stdout[-2000:]}")
        return {"median_ms": float(match.group(1)), "p95_ms": float(match.group(2))}

    def floors(self, env, prefix=(), window="540x960", frames=600):
        cleared = self.floor_frames(self.floor_window, env, prefix, window, frames)
        shaded = self.floor_frames(self.floor_shade_once, env, prefix, window, frames)
        return {**{"cleared_" + k: v for k, v in cleared.items()}, **{"shaded_" + k: v for k, v in shaded.items()}}

    def peak_memory(self, command, env):
        """Peak resident set size in MB, from /usr/bin/time -v."""
        result = subprocess.run(["/usr/bin/time", "-v", *command], env=env, capture_output=True, text=True)
        match = re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr)
        if result.returncode != 0 or not match:
            raise RuntimeError(f"{command[0]} failed:\n{result.stderr[-2000:]}")
        return {"": int(match.group(1)) / 1024.0}

    def bot_speed(self, level, frames=3600):
        """Seconds of play per second of a headless bot run of `level` (60 frames a second)."""
        command = [self.rappel, "--headless", "--bot", "--level", str(level), "--frames", str(frames),
                   "--seed", "1", "--save-dir", os.path.join(self.work, f"bot-save-{level}")]
        took = self.whole_run(command, self.env(self.all_server))[""]
        return {"": frames / 60.0 / (took / 1e3)}

    def report_time(self):
        """Seconds of the whole level report on one core."""
        levels = f"1-{len(shipped_levels())}"
        command = [*self.one_core, self.rappel, "--report", os.path.join(self.work, "report.json"),
                   "--levels", levels, "--seeds", str(self.args.report_seeds)]
        return {"": self.whole_run(command, self.env(self.all_server))[""] / 1e3}

    def callgrind_instructions(self):
        frames = self.args.callgrind_frames
        command = ["valgrind", "--tool=callgrind", "--toggle-collect=*MeasuredFrames*",
                   "--callgrind-out-file=" + os.path.join(self.work, "callgrind.out"),
                   self.scene_frame, "--level", str(self.level), "--callgrind-frames", str(frames)]
        result = subprocess.run(command, env=self.env(self.all_server), capture_output=True, text=True)
        match = re.search(r"Collected : (\d+)", result.stderr)
        if result.returncode != 0 or not match:
            raise RuntimeError(f"callgrind failed:\n{result.stderr[-2000:]}")
        return int(match.group(1)) / frames

    # --- the table -------------------------------------------------------------------------------
    def measures(self):
        """(key, ours, floor or None, runs or None for --runs)."""
        env_a, env_two = self.env(self.all_server), self.env(self.two_server)
        fresh_caches = iter(range(10**6))

        def cold_env():
            # A first launch: nothing cached yet.
            return self.env(self.all_server, os.path.join(self.work, f"cold-cache-{next(fresh_caches)}"))

        floor_first = lambda: self.first_frame([self.floor_window, "--frames", "1"], env_a)
        measures = [
            ("first_frame", lambda: self.first_frame(self.rappel_args("--frames", "1"), env_a), floor_first, None),
            ("first_frame_cold", lambda: self.first_frame(self.rappel_args("--frames", "1"), cold_env()),
             floor_first, None),
            ("headless", lambda: self.whole_run(self.rappel_args("--headless", "--frames", "1"), env_a), None, None),
            ("frame", lambda: self.window_frames(env_a), lambda: self.floors(env_a), None),
            ("frame_2", lambda: self.window_frames(env_two, self.two_cores),
             lambda: self.floors(env_two, self.two_cores), None),
            # The large window as a player's game plays it: the render scale follows the frames.
            ("frame_2_large", lambda: self.window_frames(env_two, self.two_cores, "1080x1920", "auto"),
             lambda: self.floors(env_two, self.two_cores, "1080x1920", 300), None),
            ("logic", self.logic_frames, None, None),
            *([("prepare", self.prepare_frames, None, None)] if self.has_prepare else []),
            ("memory", lambda: self.peak_memory(self.rappel_args("--script", self.script, "--frames", "600"), env_a),
             lambda: self.peak_memory([self.floor_window, "--frames", "600"], env_a), None),
        ]
        measures += [(f"bot_{level}", lambda level=level: self.bot_speed(level), None, 3) for level in BOT_LEVELS]
        measures.append(("report", self.report_time, None, 1))
        return measures


def median_of(samples, key):
    values = [sample[key] for sample in samples if key in sample]
    return statistics.median(values) if values else None


def print_table(bench, samples, instructions):
    args = bench.args
    ours = lambda key, field="": median_of(samples[key][0], field) if key in samples else None
    floor = lambda key, field="": median_of(samples[key][1], field) if key in samples else None
    rows = []

    def row(label, value, unit, floor_value=None, goal="", ratio=True):
        if value is None:
            return
        floor_text = f"{floor_value:.2f} {unit}" if floor_value is not None else "-"
        ratio_text = f"{value / floor_value:.2f}x" if ratio and floor_value else "-"
        if unit == "MB" and floor_value is not None:
            ratio_text = f"+{value - floor_value:.0f}"
        rows.append(f"{label:<58} {value:>10.2f} {unit:<3} {floor_text:>12} {ratio_text:>7}  {goal}")

    row("process start to first presented frame, 540x960", ours("first_frame"), "ms", floor("first_frame"),
        "<= 1.3x")
    row("  the same, first launch (empty cache folder)", ours("first_frame_cold"), "ms", floor("first_frame_cold"),
        "<= 1.8x")
    row("headless --frames 1, whole run (no floor)", ours("headless"), "ms")
    for key, label in (("frame", "540x960, all cores"), ("frame_2", "540x960, 2 cores"),
                       ("frame_2_large", "1080x1920, 2 cores")):
        goal_median = "<= 1.5x shade-once" if key == "frame_2" else ""
        goal_p95 = "<= 16.7 ms" if key == "frame_2_large" else ""
        row(f"frame in play, {label}, median (floor: shade once)", ours(key, "median_ms"), "ms",
            floor(key, "shaded_median_ms"), goal_median)
        row(f"  p95 (floor: shade once)", ours(key, "p95_ms"), "ms", floor(key, "shaded_p95_ms"), goal_p95)
        row(f"  median against the cleared window", ours(key, "median_ms"), "ms", floor(key, "cleared_median_ms"))
        if key == "frame_2_large":
            row("  render scale it ended at (following the frame times)", ours(key, "render_scale"), "", ratio=False)
    for field, label, goal in (("draws", "draws per frame in play, 540x960", "<= 30"),
                               ("triangles", "triangles per frame", "<= 10 k"),
                               ("fragments", "fragment-shader invocations per frame", ""),
                               ("overdraw", "overdraw (invocations / window pixels)", "<= 1.5"),
                               ("gpu_MB", "GPU memory held (buffers, target, textures)", "")):
        row(label, ours("frame", field), "MB" if field == "gpu_MB" else "", goal=goal, ratio=False)
    row("game logic per frame in play, headless, median", ours("logic", "median_us"), "us", goal="<= 20 us")
    row("  p99", ours("logic", "p99_us"), "us", goal="<= 40 us")
    row("renderer's CPU half of a drawn frame in play, median", ours("prepare", "median_us"), "us")
    row("  p99", ours("prepare", "p99_us"), "us")
    if instructions is not None:
        rows.append(f"{'game logic per frame, callgrind instructions':<58} {instructions / 1000:>10.1f} k")
    row("peak memory, in play 600 frames, audio device", ours("memory"), "MB", floor("memory"))
    for level in BOT_LEVELS:
        row(f"bot play, level {level}, times real time", ours(f"bot_{level}"), "x", goal=">= 500x")
    row(f"level report, every level, {args.report_seeds} seeds, one core", ours("report"), "s")

    print(f"level {bench.level} in play (held press and drag); medians of {args.runs} interleaved runs; "
          f"two cores: {args.two_cores}")
    print(f"{'measure':<58} {'Rappel':>14} {'floor':>12} {'ratio':>7}  goal")
    print("\n".join(rows))


def main():
    args = parse_args()
    bench = Bench(args)
    try:
        measures = bench.measures()
        wanted = set(args.only.split(",")) if args.only else None
        measures = [m for m in measures if (m[0] in wanted if wanted else m[0] != "report")]
        samples = {m[0]: ([], []) for m in measures}
        for run in range(args.runs):
            for key, ours, floor, runs in measures:
                if runs is not None and run >= runs:
                    continue
                # Alternate who goes first, so a drift of the machine hits both sides alike.
                sides = [(0, ours), (1, floor)] if run % 2 == 0 else [(1, floor), (0, ours)]
                for side, measure in sides:
                    if measure:
                        samples[key][side].append(measure())
            print(f"run {run + 1}/{args.runs} done", file=sys.stderr, flush=True)
        instructions = bench.callgrind_instructions() if wanted is None or "logic" in wanted else None
    finally:
        bench.close()
    print_table(bench, samples, instructions)


if __name__ == "__main__":
    main()
