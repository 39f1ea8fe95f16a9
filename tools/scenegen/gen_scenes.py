#!/usr/bin/env python3
"""Writes the battle screen template, the house advert, the effect templates TankWreck, MuzzleFlash and
  DamageNumber, the air strike flyers, the mission scenes and the lobby:
  assets/Prefabs/BattleCanvas.json, HouseAd.json, TankWreck.json, MuzzleFlash.json, DamageNumber.json,
  Helicopter.json, Rocket.json, assets/Scenes/<scene>.json for every mission of CAMPAIGN, Scenes/Lobby.json.

  python3 tools/scenegen/gen_scenes.py [--out FOLDER]
  python3 tools/scenegen/gen_scenes.py --check [--against FOLDER]

--out writes the same files under another folder instead of assets/. --check writes them into a
temporary folder and compares each byte for byte with the committed file (under assets/, or the
folder --against names); it names every file that differs or is missing and exits 1 if any does.

The scene files are the authored data; this script only keeps their many boxes consistent (mesh,
collider and navigation box of one size).

A mission is a map (maps.py) and a roster (rosters.py); its id, scene name and catalog entry live in
assets/Data/MapList.json, in the order of CAMPAIGN below.
"""
import argparse
import os
import sys
import tempfile

import maps
from battle_canvas import battle_canvas
from effects import damage_number, muzzle_flash, tank_wreck
from flyers import helicopter, rocket
from house_ad import house_ad
from lobby import lobby
from mission import build
from rosters import ROSTERS
from scenelib import ASSETS, set_output_root, write_file

# (mission id, scene name, map): the campaign in the catalog's order.
CAMPAIGN = [
    (1, "Mission1", maps.border_outpost),
    (2, "Mission2", maps.desert_crossing),
    (3, "Mission3", maps.forest_ambush),
    (4, "Mission4", maps.river_bridge),
    (5, "Mission5", maps.town_streets),
    (6, "Mission6", maps.truck_escort),
    (7, "Mission7", maps.airfield),
    (8, "Mission8", maps.launch_site),
    (9, "Mission9", maps.snow_pass),
    (10, "Mission10", maps.final_fortress),
]


def generate():
    """Writes every generated file under the output root; returns their paths."""
    written = [write_file("Prefabs/BattleCanvas.json", [battle_canvas()])]
    written.append(write_file("Prefabs/HouseAd.json", [house_ad()]))
    written.append(write_file("Prefabs/TankWreck.json", [tank_wreck()]))
    written.append(write_file("Prefabs/MuzzleFlash.json", [muzzle_flash()]))
    written.append(write_file("Prefabs/DamageNumber.json", [damage_number()]))
    written.append(write_file("Prefabs/Helicopter.json", [helicopter()]))
    written.append(write_file("Prefabs/Rocket.json", [rocket()]))
    written.append(write_file("Scenes/Lobby.json", lobby()))
    for mission_id, scene, layout in CAMPAIGN:
        written.append(write_file(f"Scenes/{scene}.json", build(mission_id, layout(), ROSTERS[scene])))
    return written


def check(committed):
    """Regenerates into a temporary folder and compares with the committed files; returns the exit status."""
    with tempfile.TemporaryDirectory(prefix="scenegen_") as fresh:
        set_output_root(fresh)
        stale = []
        written = generate()
        for path in written:
            relative = os.path.relpath(path, fresh)
            target = os.path.join(committed, relative)
            with open(path, "rb") as f:
                expected = f.read()
            try:
                with open(target, "rb") as f:
                    actual = f.read()
            except OSError:
                stale.append(f"missing: {target}")
                continue
            if actual != expected:
                pairs = zip(actual.splitlines(), expected.splitlines())
                line = next((i + 1 for i, (a, b) in enumerate(pairs) if a != b),
                            min(actual.count(b"\n"), expected.count(b"\n")) + 1)
                stale.append(f"differs: {target} (from line {line})")
    for message in stale:
        print(message)
    if stale:
        print(f"{len(stale)} of {len(written)} generated files are not what tools/scenegen/gen_scenes.py writes: "
              "change the generator, run it, and commit what it writes")
        return 1
    print(f"all {len(written)} generated files match the generator")
    return 0


def main():
    parser = argparse.ArgumentParser(description="Writes the generated scenes and templates.")
    parser.add_argument("--out", help="the folder to write into instead of assets/")
    parser.add_argument("--check", action="store_true", help="compare a fresh copy with the committed files")
    parser.add_argument("--against", default=ASSETS, help="with --check: the folder holding the committed files")
    args = parser.parse_args()
    if args.check:
        sys.exit(check(os.path.abspath(args.against)))
    if args.out:
        set_output_root(args.out)
    for path in generate():
        print(path)


if __name__ == "__main__":
    main()
