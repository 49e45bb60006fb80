#!/usr/bin/env python3
"""Rappel against the bare floor programs, every measure of the performance table in one go.

Run through bench/compare.sh (which builds nothing: build the release preset first). Each
measure runs Rappel and its floor alternately, `--runs` times, and reports the medians and
their ratio. Windowed measures run on Xvfb servers of this script's own: one free to use
every core, one started under `taskset -c 0,1` with its clients, for the two-core rows.
"""

import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TWO_CORES = ["taskset", "-c", "0,1"]


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"), help="release build folder")
    parser.add_argument("--scene", default="",
                        help="scene asset to measure (default: the game, its frames on a 40-floor level in play)")
    parser.add_argument("--runs", type=int, default=15, help="interleaved runs per measure")
    parser.add_argument("--callgrind-frames", type=int, default=300, help="frames counted by callgrind")
    parser.add_argument("--only", default="", help="comma-separated measures to run (default: all)")
    return parser.parse_args()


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


class Bench:
    def __init__(self, args):
        self.args = args
        self.rappel = os.path.join(args.build, "rappel")
        self.scene_frame = os.path.join(args.build, "bench", "bench_scene_frame")
        self.floor_window = os.path.join(args.build, "bench", "floor", "bench_floor_window")
        self.floor_offscreen = os.path.join(args.build, "bench", "floor", "bench_floor_offscreen")
        for program in (self.rappel, self.scene_frame, self.floor_window, self.floor_offscreen):
            if not os.access(program, os.X_OK):
                sys.exit(f"compare: {program} is missing: cmake --preset release && cmake --build --preset release")
        self.work = tempfile.mkdtemp(prefix="rappel-compare-")
        # A returning player: the save folder and the cache folder persist from run to run.
        self.save_dir = os.path.join(self.work, "save")
        self.cache_home = os.path.join(self.work, "cache")
        self.all_cores = Xvfb([])
        self.two_cores = Xvfb(TWO_CORES)

    def close(self):
        self.all_cores.close()
        self.two_cores.close()
        shutil.rmtree(self.work, ignore_errors=True)

    def env(self, server, cache_home=None):
        env = dict(os.environ)
        env.update(DISPLAY=server.display, LIBGL_ALWAYS_SOFTWARE="1", RAPPEL_LOG="debug",
                   XDG_CACHE_HOME=cache_home or self.cache_home)
        return env

    def scene_args(self):
        return ["--scene", self.args.scene] if self.args.scene else []

    def rappel_args(self, *extra):
        return [self.rappel, *self.scene_args(), "--save-dir", self.save_dir, *extra]

    # --- one sample of each kind ---------------------------------------------------------------
    def first_frame(self, command, env):
        """ms from launching the process to its first presented frame (its own report)."""
        launched = time.monotonic_ns() / 1e6
        result = subprocess.run(command, env=env, capture_output=True, text=True)
        match = re.search(r"first frame presented at ([0-9.]+) ms", result.stdout + result.stderr)
        if result.returncode != 0 or not match:
            raise RuntimeError(f"{command[0]} did not report its first frame:\n{result.stderr[-2000:]}")
        return float(match.group(1)) - launched

    def whole_run(self, command, env):
        """ms from launching the process to its exit."""
        started = time.monotonic()
        result = subprocess.run(command, env=env, capture_output=True, text=True)
        if result.returncode != 0:
            raise RuntimeError(f"{command[0]} failed:\n{result.stderr[-2000:]}")
        return (time.monotonic() - started) * 1e3

    def benchmark(self, name, env, prefix=(), extra=()):
        """Google Benchmark real time of `name`, in its own unit."""
        command = [*prefix, self.scene_frame, *self.scene_args(), *extra,
                   f"--benchmark_filter=^{name}(/|$)", "--benchmark_format=json", "--benchmark_min_time=1"]
        result = subprocess.run(command, env=env, capture_output=True, text=True)
        try:
            runs = json.loads(result.stdout)["benchmarks"]
            if runs[0].get("error_occurred"):
                raise RuntimeError(runs[0].get("error_message"))
            return runs[0]["real_time"]
        except (ValueError, KeyError, IndexError) as error:
            raise RuntimeError(f"{name} failed ({error}):\n{result.stderr[-2000:]}")

    def floor_frames(self, env, prefix=(), window="540x960", frames=600):
        command = [*prefix, self.floor_offscreen, "--window", window, "--frames", str(frames)]
        result = subprocess.run(command, env=env, capture_output=True, text=True)
        match = re.search(r"frame mean ([0-9.]+) ms", result.stdout)
        if result.returncode != 0 or not match:
            raise RuntimeError(f"floor frames failed:\n{result.stderr[-2000:]}")
        return float(match.group(1))

    def peak_memory(self, command, env):
        """Peak resident set size in MB, from /usr/bin/time -v."""
        result = subprocess.run(["/usr/bin/time", "-v", *command], env=env, capture_output=True, text=True)
        match = re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr)
        if result.returncode != 0 or not match:
            raise RuntimeError(f"{command[0]} failed:\n{result.stderr[-2000:]}")
        return int(match.group(1)) / 1024.0

    def callgrind_instructions(self):
        frames = self.args.callgrind_frames
        command = ["valgrind", "--tool=callgrind", "--toggle-collect=*MeasuredFrames*",
                   "--callgrind-out-file=" + os.path.join(self.work, "callgrind.out"),
                   self.scene_frame, *self.scene_args(), "--callgrind-frames", str(frames)]
        result = subprocess.run(command, env=self.env(self.all_cores), capture_output=True, text=True)
        match = re.search(r"Collected : (\d+)", result.stderr)
        if result.returncode != 0 or not match:
            raise RuntimeError(f"callgrind failed:\n{result.stderr[-2000:]}")
        return int(match.group(1)) / frames

    # --- the table -------------------------------------------------------------------------------
    def measures(self):
        a, two = self.all_cores, self.two_cores
        env_a, env_two = self.env(a), self.env(two)
        fresh_caches = iter(range(10**6))

        def cold_env():
            # A first launch: nothing cached yet.
            return self.env(a, os.path.join(self.work, f"cold-cache-{next(fresh_caches)}"))

        return [
            ("first_frame", "process start to first presented frame, 540x960", "ms",
             lambda: self.first_frame(self.rappel_args("--frames", "1"), env_a),
             lambda: self.first_frame([self.floor_window, "--frames", "1"], env_a), "<= 1.5x"),
            ("first_frame_cold", "  the same, first launch (empty cache folder)", "ms",
             lambda: self.first_frame(self.rappel_args("--frames", "1"), cold_env()),
             lambda: self.first_frame([self.floor_window, "--frames", "1"], env_a), ""),
            ("headless", "headless --frames 1, whole run (floor: windowed, whole run)", "ms",
             lambda: self.whole_run(self.rappel_args("--headless", "--frames", "1"), env_a),
             lambda: self.whole_run([self.floor_window, "--frames", "1"], env_a), ""),
            ("frame", "frame, 540x960, all cores", "ms",
             lambda: self.benchmark("BM_SceneWindowFrame", env_a),
             lambda: self.floor_frames(env_a), ""),
            ("frame_2", "frame, 540x960, 2 cores", "ms",
             lambda: self.benchmark("BM_SceneWindowFrame", env_two, TWO_CORES),
             lambda: self.floor_frames(env_two, TWO_CORES), "<= 16.7 ms and <= 1.5x"),
            ("frame_2_large", "frame, 1080x1920, 2 cores", "ms",
             lambda: self.benchmark("BM_SceneWindowFrame", env_two, TWO_CORES, ["--window", "1080x1920"]),
             lambda: self.floor_frames(env_two, TWO_CORES, "1080x1920", 300), "report"),
            ("logic", "game logic per frame, headless", "us",
             lambda: self.benchmark("BM_SceneHeadlessFrame", env_a), None, "<= 40 us"),
            ("memory", "peak memory, windowed, 120 frames", "MB",
             lambda: self.peak_memory(self.rappel_args("--frames", "120"), env_a),
             lambda: self.peak_memory([self.floor_window, "--frames", "120"], env_a), "<= floor + 30 MB"),
        ]


def main():
    args = parse_args()
    bench = Bench(args)
    try:
        measures = bench.measures()
        if args.only:
            wanted = set(args.only.split(","))
            measures = [m for m in measures if m[0] in wanted]
        samples = {m[0]: ([], []) for m in measures}
        for run in range(args.runs):
            for key, _, _, ours, floor, _ in measures:
                # Alternate who goes first, so a drift of the machine hits both sides alike.
                sides = [(0, ours), (1, floor)] if run % 2 == 0 else [(1, floor), (0, ours)]
                for side, measure in sides:
                    if measure:
                        samples[key][side].append(measure())
            print(f"run {run + 1}/{args.runs} done", file=sys.stderr, flush=True)
        instructions = bench.callgrind_instructions() if not args.only or "logic" in args.only else None
    finally:
        bench.close()

    scene = args.scene or "the game (frames: a 40-floor level in play)"
    print(f"scene {scene}, medians of {args.runs} interleaved runs")
    print(f"{'measure':<62} {'Rappel':>12} {'floor':>12} {'ratio':>7}  goal")
    for key, label, unit, _, floor, goal in measures:
        ours = statistics.median(samples[key][0])
        floor_text, ratio_text = "-", "-"
        if floor:
            floor_value = statistics.median(samples[key][1])
            floor_text = f"{floor_value:.1f} {unit}"
            ratio_text = f"{ours / floor_value:.2f}x" if unit != "MB" else f"+{ours - floor_value:.0f}"
        print(f"{label:<62} {ours:>9.1f} {unit:<2} {floor_text:>12} {ratio_text:>7}  {goal}")
    if instructions is not None:
        print(f"{'game logic per frame, callgrind instructions':<62} {instructions / 1000:>9.1f} k")


if __name__ == "__main__":
    main()
