#!/usr/bin/env python3
"""Lays the ring course "Ring Run" (assets/scenes/levels/ring_run.json).

A loop of fourteen rings round an oval, one of them on a low deck reached by a ramp. The level
base template brings the camera, ground, panels, car kit, controls and pop-up; the scene adds its
own car at the first ring facing the second (from build index 27 on the spawner binds the scene's
car instead of creating one), the controller `LevelManager` with the hidden ring template, the
ring count HUD and the deck. Run it from the repository root after changing the layout.
"""
import json
import math
import os

OUT = os.path.join("assets", "scenes", "levels", "ring_run.json")
CAR_HEIGHT = 1.0  # a ring position is where the car stands: the spawn height above the ground
HOOP = 5.0  # outer diameter of the hoop (the torus is 1 across before scale)
DECK_TOP = 1.2  # height of the deck on the far straight

# The oval: straights x = 0 (driven +z) and x = 80 (driven -z), z 0..120, half circles of 40 m.
STRAIGHT, RADIUS, CX = 120.0, 40.0, 40.0
RINGS = 14
# The deck on the far straight, driven -z: up ramp, deck, down ramp (z ranges).
UP, DECK, DOWN = (80.0, 70.0), (70.0, 40.0), (40.0, 30.0)


def oval_point(s):
    """Position and heading (degrees from +z toward +x) at arc length s along the loop."""
    half = math.pi * RADIUS
    if s < STRAIGHT:
        return (0.0, s), 0.0
    s -= STRAIGHT
    if s < half:
        a = s / RADIUS  # round (40, 120) from its west point, clockwise seen from above
        return (CX - RADIUS * math.cos(a), STRAIGHT + RADIUS * math.sin(a)), math.degrees(a)
    s -= half
    if s < STRAIGHT:
        return (2 * CX, STRAIGHT - s), 180.0
    s -= STRAIGHT
    a = s / RADIUS
    return (CX + RADIUS * math.cos(a), -RADIUS * math.sin(a)), 180.0 + math.degrees(a)


def ground_height(x, z):
    if x < 2 * CX - 4:
        return 0.0
    if DECK[1] <= z <= DECK[0]:
        return DECK_TOP
    return 0.0


def ring_positions():
    total = 2 * STRAIGHT + 2 * math.pi * RADIUS
    out = []
    for i in range(RINGS):
        (x, z), _ = oval_point(total * i / RINGS)
        if x > 2 * CX - 4 and DECK[1] <= z <= DECK[0]:
            z = (DECK[0] + DECK[1]) / 2  # the deck's ring stands in its middle
        out.append([round(x, 2), round(CAR_HEIGHT + ground_height(x, z), 2), round(z, 2)])
    return out


def rt(pos, size, anchor=(0.5, 1.0)):
    return {"type": "RectTransform", "fields": {"anchorMin": list(anchor), "anchorMax": list(anchor),
                                                 "anchoredPosition": list(pos), "size": list(size)}}


def label(name, text, pos, size, font, color, align):
    # At the top, above the horizon where the rings stand (the speedometer is under the level label).
    return {"name": name, "components": [rt(pos, size), {"type": "Text", "fields": {
        "text": text, "fontSize": font, "color": color, "alignment": align, "raycastTarget": False}}]}


def box(name, pos, scale, color, rotation=(0, 0, 0)):
    return {"name": name, "transform": {"position": list(pos), "rotation": list(rotation), "scale": list(scale)},
            "components": [{"type": "MeshRenderer", "fields": {"shape": "box", "color": color}},
                           {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}}]}


def ramp(name, z_low, z_high):
    """A slab rising from the ground at z_low to the deck top at z_high (either way round)."""
    run = abs(z_high - z_low)
    pitch = math.degrees(math.atan2(DECK_TOP, run))
    length = math.hypot(run, DECK_TOP)
    thick = 0.4
    # Its top face runs from the ground to the deck top; the slab sits under that line.
    mid_z = (z_low + z_high) / 2
    sign = 1 if z_high > z_low else -1
    cy = DECK_TOP / 2 - thick / 2 * math.cos(math.radians(pitch))
    cz = mid_z + sign * thick / 2 * math.sin(math.radians(pitch))
    return box(name, (2 * CX, round(cy, 3), round(cz, 3)), (10, thick, round(length, 3)), "#c9c2b3",
               (round(-sign * pitch, 3), 0, 0))


def scene():
    rings = ring_positions()
    (x0, _, z0), (x1, _, z1) = rings[0], rings[1]
    heading = math.degrees(math.atan2(x1 - x0, z1 - z0))
    base = {"template": "level base", "overrides": [
        {"object": "Level Panels/LevelInfoPanel/TaskPanel/Task Text", "component": "Text",
         "fields": {"text": "RING RUN\nDrive through the rings in order"}},
        {"object": "Level Panels/Level Label", "component": "Text", "fields": {"text": "RING RUN"}},
        {"object": "Level Car Kit", "component": "VehicleMenu", "fields": {"newVehicle": "Player Car"}},
        {"object": "LevelComplete PopUp/Win Panel/Next Level", "active": False},  # no level follows a course
    ]}
    car = {"template": "car comet", "name": "Player Car",
           "transform": {"position": rings[0], "rotation": [0, round(heading, 3), 0]}}
    controller = {"name": "LevelManager", "tag": "LevelManager", "components": [{"type": "LevelManager", "fields": {
        "ring": "Ring", "ringPosition": rings, "ringCalculatorText": "Task HUD/Ring Count"}}]}
    # The ring template: the hoop stands on the ground round the car's spawn height; its first
    # child carries the trigger across the hole, the renderer the controller tints and the pickup.
    hoop_centre = HOOP / 2 - CAR_HEIGHT + 0.05
    template = {"name": "Ring", "active": False, "children": [{
        "name": "Hoop", "transform": {"position": [0, hoop_centre, 0], "scale": [HOOP, HOOP, HOOP]},
        "components": [
            {"type": "MeshRenderer", "fields": {"shape": "torus", "color": "#ffd24a"}},
            {"type": "BoxCollider", "fields": {"size": [0.8, 0.8, 0.24], "isTrigger": True}},
            {"type": "PickUp"},
            {"type": "AudioSource", "fields": {"clip": "beep", "volume": 0.6, "playOnAwake": False}},
        ]}]}
    hud = {"name": "Task HUD", "components": [
        {"type": "Canvas", "fields": {"referenceResolution": [1280, 720], "sortOrder": 5}},
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0],
                                             "size": [0, 0]}}], "children": [
        label("Ring Caption", "RINGS", (0, -26), (260, 32), 24, "#ffffff", "MiddleCenter"),
        label("Ring Count", "0", (-56, -66), (100, 48), 40, "#7bff84", "MiddleRight"),
        label("Ring Total", "/ %d" % len(rings), (60, -66), (120, 48), 40, "#ffffff", "MiddleLeft"),
    ]}
    deck = [
        ramp("Deck Ramp Up", UP[0], UP[1]),
        box("Deck", (2 * CX, DECK_TOP / 2, (DECK[0] + DECK[1]) / 2), (10, DECK_TOP, DECK[0] - DECK[1]), "#8e9aa6"),
        ramp("Deck Ramp Down", DOWN[1], DOWN[0]),
    ]
    return {"version": 1, "objects": [base, car, controller, template, hud] + deck}


def main():
    with open(OUT, "w") as f:
        json.dump(scene(), f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
