#!/usr/bin/env python3
"""Writes the mission scene "Cash Hunt" (assets/scenes/missions/cash_hunt.json): the player's car
from the spawner, the chasing car, the level countdown, the mission HUD and panels, and one group
of pickups per mission, each laid as a loop course on open ground.

Each mission's loop starts at the spawn point and leaves it ahead (+z), turning right or left;
its pickups stand on the loop, evenly spaced, and pay a little more than the mission asks (cash,
bounties and time bonuses), so a driver who misses one can still win. Edit this file and run it
(python3 scripts/mission_scene.py) rather than the JSON.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from menu_scenes import (BACKDROP, BOX, DARK, LIGHT, MUTED, ORANGE, button, call, image, label, obj, rt,  # noqa: E402
                         stretch, write)

SPAWN = (0.0, 1.0, 0.0)
COUNTDOWN = 90  # seconds; every time bonus adds 30
PICKUP_HEIGHT = 1.0
TRIGGER = [4.0, 3.0, 4.0]  # wide enough that a car passing beside the line still takes it

# Per mission: loop radius (m), turn (+1 right, -1 left), then the pickups by tag, in course
# order. What they pay: Cash500 500, Cash1000 1000, Cash1500 2500, Cash2000 5000, Cash2500,
# Cash5000 and Cash10000 10000 each; Timer and Time2 +30 s; Bounty one bounty.
MISSIONS = [
    # "Cash Hunt": 15000. 18500 laid.
    (55, 1, ["Cash500", "Cash1000", "Cash1500", "Cash2000", "Cash500", "Cash1500", "Timer", "Cash2000",
             "Cash1000", "Cash500"]),
    # "Bounty Collection": 35000 and 12 bounties. 40000 and 13 laid.
    (70, -1, ["Bounty", "Cash2500", "Bounty", "Bounty", "Cash5000", "Bounty", "Bounty", "Time2", "Bounty",
              "Cash10000", "Bounty", "Bounty", "Cash2000", "Bounty", "Bounty", "Cash2000", "Bounty", "Bounty",
              "Bounty"]),
    # "Survival of Fastest": 50000, 12 bounties, 7 time bonuses. 60000, 13 and 8 laid.
    (80, 1, ["Timer", "Bounty", "Cash10000", "Bounty", "Time2", "Bounty", "Cash5000", "Timer", "Bounty",
             "Cash2500", "Bounty", "Time2", "Bounty", "Cash2000", "Bounty", "Timer", "Bounty", "Cash10000",
             "Bounty", "Time2", "Bounty", "Cash2000", "Bounty", "Timer", "Cash5000", "Bounty", "Time2",
             "Bounty"]),
    # "Beat the Speed": 60000. 80000 laid.
    (75, -1, ["Cash2000", "Cash10000", "Cash1500", "Cash5000", "Timer", "Cash2500", "Cash2000", "Cash10000",
              "Cash1500", "Cash5000", "Time2", "Cash10000", "Cash2000"]),
    # "Mega Mission": 70000, 10 bounties, 5 time bonuses. 90000, 11 and 6 laid.
    (90, 1, ["Timer", "Cash10000", "Bounty", "Cash5000", "Bounty", "Time2", "Cash10000", "Bounty",
             "Cash2000", "Bounty", "Timer", "Cash10000", "Bounty", "Cash2500", "Bounty", "Time2", "Cash5000",
             "Bounty", "Cash2000", "Bounty", "Timer", "Cash10000", "Bounty", "Cash5000", "Bounty", "Time2", "Bounty"]),
]
FIRST_AT = 30.0  # metres of course before the first pickup

LOOKS = {  # shape, colour, scale
    "cash": ("box", "#3fae5a", [1.3, 0.9, 1.3]),
    "Bounty": ("cylinder", "#d8443a", [1.4, 0.35, 1.4]),
    "time": ("cylinder", "#3a8fd8", [1.2, 1.2, 1.2]),
}

RUN = "Mission Run"
HUD = "Mission HUD"
PANELS = "Mission Panels"


def course_point(radius, turn, s):
    """The point `s` metres along a loop that leaves the spawn heading +z."""
    a = s / radius
    x = turn * radius * (1 - math.cos(a))
    z = radius * math.sin(a)
    return [round(SPAWN[0] + x, 3), PICKUP_HEIGHT, round(SPAWN[2] + z, 3)]


def pickup(i, tag, pos):
    kind = "cash" if tag.startswith("Cash") else tag if tag == "Bounty" else "time"
    shape, colour, scale = LOOKS[kind]
    return obj("%s %d" % (tag, i), [{"type": "BoxCollider", "fields": {"size": TRIGGER, "isTrigger": True}}],
               [obj("Look", [{"type": "MeshRenderer", "fields": {"shape": shape, "color": colour}}],
                    transform={"scale": scale})],
               tag=tag, transform={"position": pos})


def mission_group(k):
    radius, turn, tags = MISSIONS[k]
    lap = 2 * math.pi * radius
    step = (lap - FIRST_AT - 15) / max(1, len(tags) - 1)
    kids = [pickup(i, t, course_point(radius, turn, FIRST_AT + i * step)) for i, t in enumerate(tags)]
    return obj("Mission %d" % k, [], kids, active=False)


def hud():
    box = HUD + "/Cash Box"
    return obj(HUD, [{"type": "Canvas", "fields": {"referenceResolution": [1280, 720], "sortOrder": 5}}, stretch()], [
        obj("Cash Box", [rt((175, -120), (310, 170), (0, 1)), image("#1a1f2bd8", raycast=False)], [
            # The first child: shown by the run when it starts.
            obj("Cash Caption", [rt((0, 66), (290, 24)), {"type": "Text", "fields": {
                "text": "CASH", "fontSize": 18, "color": MUTED, "alignment": "MiddleLeft", "raycastTarget": False}}],
                active=False),
            label("Cash", "$  0", 34, (0, 36), (290, 40), ORANGE, "MiddleLeft"),
            label("Target", "Target: $0", 22, (0, 2), (290, 30), LIGHT, "MiddleLeft"),
            obj("Bounty Icon", [rt((-131, -32), (22, 22)), image("#d8443a", raycast=False)], active=False),
            label("Bounties", "0/0", 22, (16, -32), (258, 30), LIGHT, "MiddleLeft", active=False),
            label("Date", "", 18, (0, -64), (290, 26), MUTED, "MiddleLeft"),
        ]),
        label("Pickup Notice", "", 40, (0, 170), (600, 56), ORANGE, active=False),
    ])


def panel(name, title, message, buttons):
    return obj(name, [stretch(), image(BACKDROP)], [
        obj("Box", [rt((0, 0), (660, 330)), image(BOX)], [
            label("Title", title, 44, (0, 110), (620, 60), ORANGE),
            label("Message", message, 24, (0, 35), (600, 70), LIGHT),
        ] + buttons),
    ], active=False)


def panels():
    menu = call(RUN, "MoneyCollection", "onClickMenu")
    retry = call("Pause Canvas/Pause Panel", "PausePanel", "Restart")
    return obj(PANELS, [{"type": "Canvas", "fields": {"referenceResolution": [1280, 720], "sortOrder": 30}}, stretch()], [
        panel("Mission Complete Panel", "MISSION COMPLETE", "The cash is in. The next mission is open.", [
            button("Missions", "MISSIONS", (0, -85), (300, 70), [menu], primary=True, font=30)]),
        panel("Mission Fail Panel", "TIME UP", "The countdown ran out before the target.", [
            button("Retry", "RETRY", (-150, -85), (260, 70), [retry], primary=True, font=30),
            button("Missions", "MISSIONS", (150, -85), (260, 70), [menu], font=30, cancel=True)]),
    ])


def run():
    fields = {
        "_gametimerInstance": "Level Timer",
        "missionGet": ["Mission %d" % k for k in range(len(MISSIONS))],
        "LevelCompletePanel": PANELS + "/Mission Complete Panel", "LevelFailPanel": PANELS + "/Mission Fail Panel",
        "LevelPausePanel": "Pause Canvas/Pause Panel",
        "ringCalculatorText": HUD + "/Cash Box/Cash", "targetText": HUD + "/Cash Box/Target",
        "collectedBounties": HUD + "/Cash Box/Bounties", "DateTime": HUD + "/Cash Box/Date",
        "onTriggerText": HUD + "/Pickup Notice", "bountiesImage": HUD + "/Cash Box/Bounty Icon",
        "nextPickupMarker": "Next Pickup"}
    # Tagged as the scene's controller: the guidance arrow follows "PickUp" only in a scene that has one.
    return obj(RUN, [{"type": "MoneyCollection", "fields": fields}], tag="LevelManager")


def controls():
    arrows = [call("Controls Canvas", "MobileInput", "PausePanelControl", "Button"),
              call("Pause Canvas/Pause Panel/Steering", "buttonHighlighter", "ArrowHighlighter")]
    tilt = [call("Controls Canvas", "MobileInput", "PausePanelControl", "Tilt"),
            call("Pause Canvas/Pause Panel/Steering", "buttonHighlighter", "TiltHighlighter")]
    return [
        {"template": "controls canvas",
         "overrides": [{"component": "MobileInput", "fields": {"pausePanel": "Pause Canvas/Pause Panel"}}]},
        {"template": "pause panel", "overrides": [
            {"object": "Pause Panel/Steering/Arrows", "component": "Button", "fields": {"onClick": arrows}},
            {"object": "Pause Panel/Steering/Tilt", "component": "Button", "fields": {"onClick": tilt}}]},
    ]


def scenery():
    """Containers inside the loops: something to steer round, clear of every course."""
    out = []
    for i, (x, z, yaw, colour) in enumerate([(55, 8, 20, "#b5532f"), (62, -14, -15, "#2f6db5"),
                                              (-66, 10, 70, "#c79a2b"), (-60, -12, 0, "#6b7b8c")]):
        out.append(obj("Container %d" % (i + 1), [{"type": "MeshRenderer", "fields": {"shape": "box", "color": colour}},
                                                   {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}}],
                       transform={"position": [x, 1.3, z], "rotation": [0, yaw, 0], "scale": [2.6, 2.6, 6.1]}))
    return out


def scene():
    chaser = {"template": "chase car", "name": "Chaser", "tag": "Chaser",
              "transform": {"position": [SPAWN[0], 1.2, SPAWN[2] - 110]},
              # Far behind and slower than the player's car on the course: it catches a driver
              # who dawdles or leaves the course, and shoves the car about when it does.
              "overrides": [{"component": "ChaseDriver", "fields": {"maxSpeed": 13}}]}
    kit = {"template": "level car kit", "overrides": [{"component": "VehicleMenu", "fields": {
        "cam": "Main Camera", "spawnPoint": list(SPAWN), "spawnRot": [0, 0, 1]}}]}
    return {"version": 1, "objects": [
        {"template": "main camera", "components": [{"type": "CameraRig", "fields": {"distance": 7, "height": 2.6}},
                                                   {"type": "CameraPositionSetter"}],
         "children": [{"template": "guidance arrow"}]},
        {"template": "sun"}, {"template": "ground"}, {"template": "event system"},
        {"template": "level panels"},
        kit,
    ] + controls() + [
        {"template": "level timer", "overrides": [{"component": "GameTimerScript", "fields": {"gameTimer": COUNTDOWN}}]},
        chaser,
        # The speedometer, and the empty marker the guidance arrow follows: the run keeps it on the
        # nearest pickup left.
        {"template": "guidance hud", "overrides": [{"object": "Speedometer", "component": "speedometerHandler",
                                                    "fields": {"_vehicleMenu": "Level Car Kit"}},
                                                   # below the cash box
                                                   {"object": "Speedometer", "component": "RectTransform",
                                                    "fields": {"anchoredPosition": [30, -215]}}]},
        {"name": "Next Pickup", "tag": "PickUp", "transform": {"position": list(SPAWN)}},
    ] + scenery() + [mission_group(k) for k in range(len(MISSIONS))] + [hud(), panels(), run()]}


def main():
    write("missions/cash_hunt.json", scene())


if __name__ == "__main__":
    main()
