#!/usr/bin/env python3
"""Writes the menu screens' scene files: the main menu hub template (start screen, garage, mode,
free-roam, missions and settings panels, the garage stage with its six cars) placed by "Main
Menu" and "Main Menu New", and the three level selection scenes.

The layout lives here so the screens share one look and one set of sizes; edit this file and
run it (python3 scripts/menu_scenes.py) rather than the JSON it writes. The garage cars take
their meshes from the car templates (assets/scenes/templates/car_*.json), in the spawner's order.
"""
import json
import os
import subprocess

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SCENES = os.path.join(ROOT, "assets", "scenes")

# Colours: orange primary buttons with dark text, slate secondary ones with light text.
ORANGE = "#f2a93b"
SLATE = "#2d3446"
DARK = "#1b1b1b"
LIGHT = "#eef0f5"
MUTED = "#aeb4c2"
INK = "#232a38"  # secondary text straight over the 3D view (sky and grass)
BACKDROP = "#0c0f16e0"
BOX = "#1a1f2bf2"
GREEN = "#3fae5a"
LOCK = "#4a5060d8"
SCREEN = "#141924"  # the backdrop of a panel that takes the whole screen

# The garage's cars, in VehicleMenu's order: template, object name (the ownership key), price.
CARS = [
    ("car_comet", "Comet", 0),
    ("car_brute", "Brute", 3000),
    ("car_glide", "Glide", 6000),
    ("car_sidewinder", "Sidewinder", 10000),
    ("car_thunder", "Thunder", 15000),
    ("car_phantom", "Phantom", 25000),
]


# ---------------------------------------------------------------- building blocks

def rt(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), amax=None):
    return {"type": "RectTransform", "fields": {
        "anchorMin": list(anchor), "anchorMax": list(amax or anchor),
        "anchoredPosition": list(pos), "size": list(size)}}


def stretch():
    return rt((0, 0), (0, 0), (0, 0), (1, 1))


def image(color, raycast=True):
    f = {"color": color}
    if not raycast:
        f["raycastTarget"] = False
    return {"type": "Image", "fields": f}


def text(t, size, color=LIGHT, align="MiddleCenter"):
    return {"type": "Text", "fields": {"text": t, "fontSize": size, "color": color,
                                       "alignment": align, "raycastTarget": False}}


def obj(name, components=(), children=(), active=True, transform=None, tag=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if transform:
        o["transform"] = transform
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def label(name, t, size, pos=(0, 0), box=(100, 40), color=LIGHT, align="MiddleCenter", anchor=(0.5, 0.5), active=True):
    return obj(name, [rt(pos, box, anchor), text(t, size, color, align)], active=active)


# Text effects on the titles: a blend effect and the animator that plays it once or back and forth.
def blend(path, effect, fields, duration, playback="Once", delay=None):
    anim = {"effect": {"object": path, "component": effect}, "duration": duration, "playback": playback}
    if delay is not None:
        anim["delay"] = delay
    return [{"type": effect, "fields": fields}, {"type": "TextBlendAnimator", "fields": anim}]


def with_components(o, extra):
    o["components"] = o.get("components", []) + extra
    return o


def call(target, component, action, arg=None):
    b = {"target": target, "component": component, "action": action}
    if isinstance(arg, bool):
        b.update(argType="bool", boolValue=arg)
    elif isinstance(arg, int):
        b.update(argType="int", intValue=arg)
    elif isinstance(arg, str):
        b.update(argType="string", stringValue=arg)
    return b


def show(target, on):
    return call(target, "GameObject", "setActive", on)


def button(name, caption, pos, size, on_click, primary=False, font=28, anchor=(0.5, 0.5), cancel=False,
           extra_children=(), active=True, sub=None, components=()):
    fields = {"onClick": on_click}
    if cancel:
        fields["cancel"] = True
    kids = []
    if sub:
        kids.append(label("Label", caption, font, (0, size[1] * 0.16), (size[0] - 16, font * 1.3),
                          DARK if primary else LIGHT))
        kids.append(label("Detail", sub, 20, (0, -size[1] * 0.26), (size[0] - 16, 28), DARK if primary else MUTED))
    else:
        kids.append(label("Label", caption, font, (0, 0), (size[0] - 16, size[1]), DARK if primary else LIGHT))
    kids.extend(extra_children)
    return obj(name, [rt(pos, size, anchor), image(ORANGE if primary else SLATE), {"type": "Button", "fields": fields}]
               + list(components), kids, active=active)


def modal(name, title, message, buttons, active=False, box=(640, 330)):
    """A dimmed full-screen backdrop (it blocks what lies under it) with a box in the middle."""
    return obj(name, [stretch(), image(BACKDROP)], [
        obj("Box", [rt((0, 0), box), image(BOX)], [
            label("Title", title, 40, (0, box[1] / 2 - 55), (box[0] - 40, 56), ORANGE),
            label("Message", message, 24, (0, 20), (box[0] - 60, 90), LIGHT),
        ] + buttons),
    ], active=active)


def screen_title(t, sub, y=290):
    return [label("Title", t, 56, (0, y), (900, 72), ORANGE),
            label("Subtitle", sub, 24, (0, y - 55), (900, 36), MUTED)]


def write(path, data):
    with open(os.path.join(SCENES, path), "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def read_car_template(stem):
    path = os.path.join(SCENES, "templates", stem + ".json")
    if os.path.exists(path):
        with open(path) as f:
            return json.load(f)["object"]
    # Until the car templates are on this branch, read them from the branch that makes them.
    out = subprocess.run(["git", "-C", ROOT, "show", "car:assets/scenes/templates/%s.json" % stem],
                         check=True, capture_output=True, text=True).stdout
    return json.loads(out)["object"]


# ---------------------------------------------------------------- the main menu hub

HUB = "Menu Hub"
CANVAS = HUB + "/Menu Canvas"
GARAGE = CANVAS + "/Garage Panel"
STAGE = HUB + "/Garage Stage"
START = CANVAS + "/Start Panel"


def meshes_only(o):
    """A copy of an object tree keeping transforms and mesh renderers only."""
    kids = [meshes_only(c) for c in o.get("children", []) if has_mesh(c)]
    comps = [c for c in o.get("components", []) if c["type"] == "MeshRenderer"]
    out = {"name": o["name"]}
    if "transform" in o:
        out["transform"] = o["transform"]
    if comps:
        out["components"] = comps
    if kids:
        out["children"] = kids
    return out


def has_mesh(o):
    return any(c["type"] == "MeshRenderer" for c in o.get("components", [])) or any(has_mesh(c) for c in o.get("children", []))


def lowest_tyre(car):
    low = 0.0
    for c in car.get("children", []):
        if not c["name"].startswith("Tyre"):
            continue
        y = c.get("transform", {}).get("position", [0, 0, 0])[1]
        for part in c.get("children", []):
            s = part.get("transform", {}).get("scale", [1, 1, 1])
            low = min(low, y - max(s[0], s[2]) / 2)
    return low


def showroom_body(car):
    """The template's built body (CarBodyMesh), or None for a car made of mesh renderers. On the
    stage there is no vehicle, so the body gets the vehicle's wheels where they stand on their
    springs, and no effects (the drop onto the stage would throw sparks)."""
    look = next((c for c in car["components"] if c["type"] == "CarBodyMesh"), None)
    if look is None:
        return None, 0.0
    mass = next(c for c in car["components"] if c["type"] == "Rigidbody")["fields"].get("mass", 1200)
    wheels = [(w.get("transform", {}).get("position", [0, 0, 0]), c.get("fields", {}))
              for w in car.get("children", []) for c in w.get("components", []) if c["type"] == "Wheel"]
    hubs, low, radius, width = [], 0.0, 0.34, 0.25
    for pos, f in wheels:
        travel = f.get("suspensionDistance", 0.3)
        sag = mass * 9.81 / len(wheels) / f.get("spring", 35000)
        radius, width = f.get("radius", 0.34), f.get("width", 0.25)
        hub_y = pos[1] - max(0.0, travel - sag)
        hubs.append([pos[0], round(hub_y, 3), pos[2]])
        low = min(low, hub_y - radius)
    fields = dict(look.get("fields", {}))
    fields["effects"] = False
    if hubs:
        fields.update({"wheelHubs": hubs, "wheelRadius": radius, "wheelWidth": width})
    return {"type": "CarBodyMesh", "fields": fields}, low


def garage_car(index, stem, name, price):
    car = read_car_template(stem)
    body = next(c for c in car["components"] if c["type"] == "BoxCollider")["fields"]["size"]
    mass = next(c for c in car["components"] if c["type"] == "Rigidbody")["fields"].get("mass", 1200)
    look, wheels_low = showroom_body(car)
    bottom = min(-body[1] / 2, lowest_tyre(car), wheels_low)
    top = body[1] / 2
    # The body box down to the tyres' bottom, so the car stands on its wheels.
    collider = {"type": "BoxCollider", "fields": {"size": [body[0], round(top - bottom, 4), body[2]],
                                                  "center": [0, round((top + bottom) / 2, 4), 0], "friction": 0.9}}
    path = STAGE + "/" + name
    ui = path + "/Car UI"
    if look:
        # The same built body the level drives, painted through it.
        paint = {"body": {"object": path, "component": "CarBodyMesh"}, "tex": look["fields"]["color"]}
    else:
        chassis = next(c for c in car["children"] if c["name"] == "Body")["children"][0]
        paint = {"mat": {"object": path + "/Body/Chassis", "component": "MeshRenderer"},
                 "tex": chassis["components"][0]["fields"]["color"]}
    item = {"type": "VehicleItem", "fields": {
        "locked": price > 0, "Carname": name.upper(),
        "buy": ui + "/Buy", "select": ui + "/Select", "tounlockImage": ui + "/Lock Badge", **paint,
        "carPrize": price, "txt": ui + "/Lock Badge/Price", "TickImage": ui + "/Tick"}}
    car_ui = obj("Car UI", [{"type": "Canvas", "fields": {"referenceResolution": [1280, 720], "sortOrder": -1}}, stretch()], [
        obj("Name Plate", [rt((0, 205), (380, 62), (0.5, 0)), image("#1a1f2bd8", raycast=False)], [
            label("Name", name.upper(), 44, (0, 0), (370, 60), LIGHT)]),
        # The lock is drawn over the tick: a stored choice of a car not owned shows it locked.
        obj("Tick", [rt((0, 145), (340, 50), (0.5, 0)), image(GREEN)], [
            label("Caption", "\u2713 YOUR CAR", 26, (0, 0), (320, 44), DARK)], active=False),
        obj("Lock Badge", [rt((0, 145), (340, 50), (0.5, 0)), image("#5a2430")], [
            label("Caption", "LOCKED", 24, (-75, 0), (160, 44), LIGHT),
            label("Price", str(price), 28, (80, 0), (170, 44), ORANGE),
        ], active=False),
        button("Buy", "BUY", (0, 60), (320, 72), [call(GARAGE, "VehicleSele", "CarPurchaseConfirmation")],
               primary=True, font=32, anchor=(0.5, 0), active=False),
        button("Select", "DRIVE THIS CAR", (0, 60), (320, 72), [call(GARAGE, "VehicleSele", "Select")],
               primary=True, font=30, anchor=(0.5, 0), active=False),
    ])
    rigid = {"type": "Rigidbody", "fields": {"mass": mass, "angularDrag": 5}}
    model = [meshes_only(c) for c in car["children"] if has_mesh(c)]
    return obj(name, [rigid, collider, item] + ([look] if look else []), model + [car_ui], active=False,
               transform={"position": [0, 1.4, 0], "rotation": [0, 140, 0]})


def start_panel():
    return obj("Start Panel", [stretch()], [
        # The name grows in, then rocks gently.
        with_components(label("Title", "STUNTLINE", 96, (0, 175), (900, 120), ORANGE),
                        blend(START + "/Title", "TextBlendScale", {"_fromScale": [0, 0], "_toScale": [1, 1], "_interval": 3},
                              1.2)
                        + blend(START + "/Title", "TextBlendRotation", {"_fromAngle": -4, "_toAngle": 4, "_interval": 5},
                                2.5, "PingPong", 1.2)),
        label("Tagline", "Stunts, drifts and a garage full of cars", 26, (0, 100), (900, 40), INK),
        button("Play", "PLAY", (0, 5), (380, 90), [call(HUB, "MainMenu", "Play"), show(START, False)],
               primary=True, font=44),
        # The mission list lives in "Main Menu New", which opens on it.
        button("Missions", "MISSIONS", (0, -95), (380, 66), [call(START + "/Missions", "SceneLink", "Open")], font=30,
               components=[{"type": "SceneLink", "fields": {"sceneName": "Main Menu New"}}]),
        button("Free Coins", "+5000 COINS", (-290, -200), (260, 62), [call(HUB, "MainMenu", "VideoReward")],
               font=26, sub=None),
        button("Rate Us", "RATE US", (0, -200), (260, 62), [call(HUB, "MainMenu", "rateUs")], font=26),
        button("More Games", "MORE GAMES", (290, -200), (260, 62), [call(HUB, "MainMenu", "MoreGames")], font=26),
        label("Video Note", "a short video pays 5000", 20, (-290, -250), (300, 30), INK),
    ])


def top_bar():
    return obj("Top Bar", [stretch()], [
        obj("Coins Box", [rt((150, -45), (260, 60), (0, 1)), image("#1a1f2bd8", raycast=False)], [
            label("Caption", "COINS", 22, (-70, 0), (100, 50), MUTED),
            label("Coins", "0", 30, (45, 0), (150, 50), ORANGE, "MiddleRight"),
        ]),
        button("Settings", "SETTINGS", (-300, -45), (180, 60), [call(HUB, "MainMenu", "Setting")],
               font=24, anchor=(1, 1)),
        button("Sound", "", (-105, -45), (180, 60), [call(HUB, "MainMenu", "Sound")], font=24, anchor=(1, 1),
               extra_children=[label("Sound On", "SOUND ON", 24, box=(170, 60), active=False),
                               label("Sound Off", "SOUND OFF", 24, box=(170, 60), color=MUTED, active=False)]),
    ])


def garage_panel():
    items = [STAGE + "/" + name for _, name, _ in CARS]
    sele = {"type": "VehicleSele", "fields": {
        "vItem": [{"object": p, "component": "VehicleItem"} for p in items],
        "gm": [GARAGE, STAGE], "gameMode": CANVAS + "/Mode Panel", "txt": CANVAS + "/Top Bar/Coins Box/Coins",
        "confirmationPanel": CANVAS + "/Confirm Panel", "infoPanel": CANVAS + "/No Coins Panel"}}
    return obj("Garage Panel", [stretch(), sele], [
        label("Title", "GARAGE", 44, (0, -45), (400, 60), ORANGE, anchor=(0.5, 1)),
        label("Hint", "Pick a car, or buy one with your coins", 22, (0, -92), (520, 30), INK, anchor=(0.5, 1)),
        button("Previous", "<", (75, 0), (100, 140), [call(GARAGE, "VehicleSele", "Previous")], font=64,
               anchor=(0, 0.5)),
        button("Next", ">", (-75, 0), (100, 140), [call(GARAGE, "VehicleSele", "Next")], font=64, anchor=(1, 0.5)),
        button("Back", "BACK", (130, 55), (220, 64), [call(HUB, "MainMenu", "Back"), show(START, True)], font=28,
               anchor=(0, 0), cancel=True),
        button("Get Coins", "GET COINS", (-150, 55), (260, 64),
               [call(GARAGE, "VehicleSele", "GetMoreCoins"), show(CANVAS + "/Coins Offer Panel", True)], font=28,
               anchor=(1, 0)),
    ], active=False)


def card(name, caption, sub, pos, action, size=(440, 120)):
    return button(name, caption, pos, size, [action], primary=True, font=38, sub=sub)


def mode_panel():
    return obj("Mode Panel", [stretch(), image(SCREEN)], screen_title("CHOOSE A MODE", "Where do you want to drive?", 200) + [
        card("Career", "CAREER", "Collect the diamonds", (-235, 35), call(HUB, "MainMenu", "CareerMode")),
        card("Tricks", "TRICKS", "Smash targets against the clock", (235, 35), call(HUB, "MainMenu", "TrickMode")),
        card("Drift", "DRIFT", "Score drifts in the arena", (-235, -105), call(HUB, "MainMenu", "DriftMode")),
        card("Free Roam", "FREE ROAM", "Drive with traffic, no task", (235, -105), call(HUB, "MainMenu", "FreeMode")),
        button("Back", "GARAGE", (130, 55), (220, 64),
               [call(HUB, "MainMenu", "GameModeBack"), show(START, False)], font=28, anchor=(0, 0), cancel=True),
    ], active=False)


def free_roam_panel():
    return obj("Free Roam Panel", [stretch(), image(SCREEN)], screen_title("FREE ROAM", "Pick your time of day", 200) + [
        card("Day", "DAY", "Sunny city roads", (-345, 0), call(HUB, "DayNightModeScript", "dayMode"), (320, 130)),
        card("Night", "NIGHT", "Street lights on", (0, 0), call(HUB, "DayNightModeScript", "nightMode"), (320, 130)),
        card("Drift", "DRIFT", "Free drift roaming", (345, 0), call(HUB, "DayNightModeScript", "DrfitMode"), (320, 130)),
        button("Ring Run", "RING RUN", (0, -165), (320, 130), [call(CANVAS + "/Free Roam Panel/Ring Run", "SceneLink", "Load")],
               primary=True, font=38, sub="Drive through the rings",
               components=[{"type": "SceneLink", "fields": {"sceneName": "Ring Run"}}]),
        button("Back", "BACK", (130, 55), (220, 64), [call(HUB, "DayNightModeScript", "back")], font=28,
               anchor=(0, 0), cancel=True),
    ], active=False)


MISSIONS = CANVAS + "/Missions Panel"
# The cash hunts in the list's order; their pictures are named after them.
MISSION_PICTURES = ["mission_cash_hunt", "mission_bounty_collection", "mission_survival_of_fastest",
                    "mission_beat_the_speed", "mission_mega_mission"]


def total_box(name, caption, pos, value_path_name):
    return obj(name, [rt(pos, (250, 96)), image("#1a1f2bd8", raycast=False)], [
        label("Caption", caption, 20, (0, 24), (230, 30), MUTED),
        label(value_path_name, "", 34, (0, -14), (230, 46), ORANGE),
    ])


def missions_panel():
    card = MISSIONS + "/Mission Card"
    stars = [card + "/Stars/Star %d" % (i + 1) for i in range(5)]
    select = {"type": "MissionSelect", "fields": {
        "missionSprites": MISSION_PICTURES, "missionImage": card + "/Picture", "missionName": card + "/Picture/Name",
        "lockImage": card + "/Picture/Lock", "selectButton": card + "/Play",
        "cash3Text": MISSIONS + "/Totals/Cash/Value", "coin3Text": MISSIONS + "/Totals/Bounties/Value",
        "MispercentText": MISSIONS + "/Totals/Achieved/Value", "Stars": stars}}
    star_row = obj("Stars", [rt((0, -95), (300, 50))], [
        obj("Star %d" % (i + 1), [rt(((i - 2) * 56, 0), (46, 46)), image("#000000ff", raycast=False)],
            [label("Glyph", "\u2605", 36, (0, 1), (46, 46), SCREEN)]) for i in range(5)])
    picture = obj("Picture", [rt((0, 55), (520, 210)), image(SLATE, raycast=False)], [
        label("Caption", "MISSION", 22, (0, 60), (480, 30), MUTED),
        label("Name", "Cash Hunt", 44, (0, 5), (500, 60), LIGHT),
        # Drawn over a mission not yet reached; PLAY goes grey with it.
        obj("Lock", [stretch(), image(LOCK, raycast=False)], [
            label("Caption", "LOCKED", 30, (0, -62), (480, 40), LIGHT),
            label("Hint", "Win the mission before it to open this one", 20, (0, -92), (480, 28), MUTED),
        ], active=False),
    ])
    mission_card = obj("Mission Card", [rt((-150, -20), (700, 420))], [
        picture, star_row,
        button("Previous", "<", (-320, 55), (90, 140), [call(MISSIONS, "MissionSelect", "ChangeMission", -1)], font=60),
        button("Next", ">", (320, 55), (90, 140), [call(MISSIONS, "MissionSelect", "ChangeMission", 1)], font=60),
        button("Play", "PLAY", (0, -175), (320, 80), [call(MISSIONS, "MissionSelect", "LevelChange")], primary=True,
               font=40),
    ])
    totals = obj("Totals", [rt((420, -20), (260, 340))], [
        total_box("Cash", "CASH COLLECTED", (0, 110), "Value"),
        total_box("Bounties", "BOUNTIES", (0, 0), "Value"),
        total_box("Achieved", "MISSIONS DONE", (0, -110), "Value"),
    ])
    return obj("Missions Panel", [stretch(), image(SCREEN), select],
               screen_title("MISSIONS", "Cash hunts against the clock, with a chaser on your tail", 290) + [
        mission_card, totals,
        button("Back", "BACK", (130, 55), (220, 64), [call(MISSIONS, "MissionSelect", "MissionSelectionToMainMenu")],
               font=28, anchor=(0, 0), cancel=True),
    ], active=False)


def settings_panel():
    panel = CANVAS + "/Settings Panel"
    return obj("Settings Panel", [stretch(), image(BACKDROP), {"type": "SettingPanel"}], [
        obj("Box", [rt((0, 0), (660, 360)), image(BOX)], [
            label("Title", "SETTINGS", 40, (0, 125), (600, 56), ORANGE),
            label("Caption", "Steering", 26, (0, 65), (600, 40), MUTED),
            button("Buttons", "BUTTONS", (-150, -5), (260, 70),
                   [call(HUB, "MainMenu", "ButtonMode"), call(panel, "SettingPanel", "controllSettings", 0)], font=28),
            button("Tilt", "TILT", (150, -5), (260, 70),
                   [call(HUB, "MainMenu", "TiltMode"), call(panel, "SettingPanel", "controllSettings", 1)], font=28),
            # Sound, display and key bindings live on the full settings screen, opened over the menu.
            button("More", "MORE...", (-130, -115), (240, 64), [call(panel + "/Box/More", "SettingsScreenOpener", "OpenSettings")],
                   font=28, components=[{"type": "SettingsScreenOpener"}]),
            button("Close", "CLOSE", (130, -115), (240, 64), [call(HUB, "MainMenu", "CloseSettPanel")], primary=True,
                   font=28, cancel=True),
        ]),
    ], active=False)


def garage_modals():
    offer = CANVAS + "/Coins Offer Panel"
    return [
        modal("Confirm Panel", "BUY THIS CAR?", "The price is taken from your coins.", [
            button("Yes", "BUY", (-130, -100), (220, 64), [call(GARAGE, "VehicleSele", "Purchase")], primary=True),
            button("No", "NO", (130, -100), (220, 64), [call(GARAGE, "VehicleSele", "OnClickNo")], cancel=True),
        ]),
        modal("No Coins Panel", "NOT ENOUGH COINS", "Win levels or watch a video\nto earn more coins.", [
            button("OK", "OK", (0, -100), (220, 64), [call(GARAGE, "VehicleSele", "OnClickOK")], primary=True,
                   cancel=True),
        ]),
        modal("Coins Offer Panel", "GET COINS", "Watch a short video\nfor 5000 coins?", [
            button("Watch", "WATCH", (-130, -100), (220, 64),
                   [call(HUB, "MainMenu", "VideoReward"), call(GARAGE, "VehicleSele", "WachVideoResponse"),
                    show(offer, False)], primary=True),
            button("No", "NO THANKS", (130, -100), (220, 64),
                   [call(GARAGE, "VehicleSele", "WachVideoResponse"), show(offer, False)], cancel=True),
        ]),
    ]


def rate_prompt():
    prompt = CANVAS + "/Rate Prompt"
    return obj("Rate Prompt", [stretch(), image(BACKDROP), {"type": "RateUsManager"}], [
        obj("Box", [rt((0, 0), (700, 320)), image(BOX)], [
            label("Question", "Having fun? Give Stuntline five stars!", 30, (0, 95), (660, 70), LIGHT),
            button("Yes", "RATE NOW", (0, 5), (300, 66), [call(prompt, "RateUsManager", "OnClickedYes")], primary=True),
            button("Later", "LATER", (-160, -95), (240, 58), [call(prompt, "RateUsManager", "OnClickedLater")],
                   cancel=True),
            button("Never", "NEVER", (160, -95), (240, 58), [call(prompt, "RateUsManager", "OnClickedNever")]),
        ]),
    ])


def hub_template():
    main_menu = {"type": "MainMenu", "fields": {
        "characterSelectionPanel": GARAGE, "characterPanel": STAGE, "gameMode": CANVAS + "/Mode Panel",
        "soundON": CANVAS + "/Top Bar/Sound/Sound On", "soundOFF": CANVAS + "/Top Bar/Sound/Sound Off",
        "SettingPanel": CANVAS + "/Settings Panel", "ratePlanel": CANVAS + "/Rate Prompt",
        "coinsText": CANVAS + "/Top Bar/Coins Box/Coins"}}
    # Played at start while the sound is off (silently); the click of the menu.
    audio = {"type": "AudioSource", "fields": {"clip": "click", "playOnAwake": False, "volume": 0.6}}
    day_night = {"type": "DayNightModeScript", "fields": {"dayNightPanel": CANVAS + "/Free Roam Panel"}}
    stand = obj("Stand", [{"type": "MeshRenderer", "fields": {"shape": "cylinder", "color": "#3a4050"}},
                          {"type": "BoxCollider", "fields": {"size": [1, 1, 1], "friction": 0.9}}],
                transform={"position": [0, 0.15, 0], "scale": [6.5, 0.3, 6.5]})
    ring = obj("Stand Rim", [{"type": "MeshRenderer", "fields": {"shape": "cylinder", "color": ORANGE}}],
               transform={"position": [0, 0.05, 0], "scale": [6.9, 0.1, 6.9]})
    cars = [garage_car(i, *c) for i, c in enumerate(CARS)]
    stage = obj("Garage Stage", [{"type": "CarStand", "fields": {"degreesPerSecond": 25}}], [ring, stand] + cars,
                active=False)
    canvas = obj("Menu Canvas", [{"type": "Canvas", "fields": {"referenceResolution": [1280, 720], "sortOrder": 0}},
                                 stretch()],
                 [start_panel(), garage_panel(), mode_panel(), free_roam_panel(), missions_panel(), top_bar(),
                  settings_panel()] + garage_modals() + [rate_prompt()])
    return {"version": 1, "object": obj(HUB, [main_menu, audio, day_night], [canvas, stage])}


def common_objects(camera=None):
    cam = {"template": "main camera"}
    if camera:
        cam["transform"] = camera
    return [cam, {"template": "sun"}, {"template": "ground"},
            {"template": "event system", "overrides": [{"component": "EventSystem", "fields": {"navigation": True}}]}]


def menu_scene(sound_manager, opened=()):
    # The camera looks at the garage stand; the start screen sees the sky and the ground behind it.
    hub = {"template": "main menu hub"}
    if opened:
        hub["overrides"] = [{"object": p, "active": True} for p in opened]
    return {"version": 1, "objects": [sound_manager] + common_objects(
        {"position": [0, 2.9, -8.5], "rotation": [13, 0, 0]}) + [hub]}


# ---------------------------------------------------------------- the selection screens

def level_button(kind, name, caption, pos, size=(180, 120), font=56, parent="Screen Canvas/Level Grid"):
    return obj(name, [rt(pos, size), image(ORANGE), {"type": "Button", "fields": {
        "interactable": False, "onClick": [call(parent + "/" + name, kind, "LevelChange")]}},
        {"type": kind}], [
        label("Number", caption, font, (0, size[1] * 0.1), (size[0] - 10, size[1] * 0.7), DARK),
        # Child 1, the lock: hidden once the level is unlocked.
        obj("Lock", [stretch(), image(LOCK)], [label("Caption", "LOCKED", 22, (0, -size[1] / 2 + 20),
                                                      (size[0] - 10, 28), LIGHT)]),
    ])


def grid(kind, names, captions, top=60):
    out = []
    for i, (n, c) in enumerate(zip(names, captions)):
        row, col = divmod(i, 5)
        out.append(level_button(kind, n, c, ((col - 2) * 205, top - row * 150)))
    return out


def selection_scene(title, sub, kind, names, captions, above=(), top=60):
    canvas = "Screen Canvas"
    screen = {"type": "LevelScreen", "fields": {"levelButtons": canvas + "/Level Grid"}}
    click = {"type": "AudioSource", "fields": {"clip": "click", "playOnAwake": False, "volume": 0.6}}
    return {"version": 1, "objects": common_objects() + [
        obj(canvas, [{"type": "Canvas", "fields": {"referenceResolution": [1280, 720], "sortOrder": 0}}, stretch(),
                     image("#10141ca0", raycast=False), screen, click],
            # The title rises in, letter by letter.
            [with_components(screen_title(title, sub)[0],
                             blend(canvas + "/Title", "TextBlendScale",
                                   {"_fromScale": [1, 0], "_toScale": [1, 1], "_interval": 2, "_alignment": 21}, 0.8))]
            + screen_title(title, sub)[1:] + list(above) + [
                obj("Level Grid", [stretch()], grid(kind, names, captions, top)),
                button("Back", "MODES", (130, 55), (220, 64), [call(canvas, "LevelScreen", "Previous")], font=28,
                       anchor=(0, 0), cancel=True),
                button("Home", "HOME", (-130, 55), (220, 64), [call(canvas, "LevelScreen", "BackToMenu")], font=28,
                       anchor=(1, 0)),
            ])]}


# Preview: the hub written with panels open, for screenshots of screens a launch does not start
# on (python3 scripts/menu_scenes.py --open "Menu Canvas/Garage Panel" ...); run it again
# without --open before committing.
def open_panels(hub, paths):
    def find(o, parts):
        if not parts:
            return o
        kid = next(c for c in o.get("children", []) if c["name"] == parts[0])
        return find(kid, parts[1:])
    for p in paths:
        closing = p.startswith("-")
        target = find(hub["object"], p.lstrip("-").split("/"))
        if closing:
            target["active"] = False
        else:
            target.pop("active", None)


def main():
    import sys
    if any(a in ("-h", "--help") for a in sys.argv[1:]):
        print("usage: scripts/menu_scenes.py [--open PANEL_PATH | --open -PANEL_PATH ...]")
        return
    opened = [a for a in sys.argv[1:] if a != "--open"]
    with open(os.path.join(SCENES, "menus", "main_menu.json")) as f:
        sound_manager = next(o for o in json.load(f)["objects"] if o.get("name") == "SoundManager")
    hub = hub_template()
    open_panels(hub, opened)
    write("templates/main_menu_hub.json", hub)
    write("menus/main_menu.json", menu_scene(sound_manager))
    # The hub again, opened on the mission list.
    write("menus/main_menu_new.json", menu_scene(sound_manager, ["Menu Canvas/Missions Panel"]))
    career = [str(n) for n in range(1, 11)]
    write("menus/level_selection.json",
          selection_scene("CAREER", "Collect the diamonds: each level opens the next", "LevelSelection", career, career))
    trick = [str(n) for n in range(11, 21)]
    write("menus/level_selection_update.json",
          selection_scene("TRICKS", "Hit the targets before the time runs out", "LevelSelectionUpdated", trick, trick))
    arena = level_button("Level_Selection_DriftMode", "21", "DRIFT ARENA", (0, 150), (520, 80), 38, "Screen Canvas")
    subs = [str(n) for n in range(10)]
    write("menus/level_selection_drift.json",
          selection_scene("DRIFT", "Pick a challenge, or go back to your last one in the arena",
                          "Drift_Level_Selection", subs, [str(n + 1) for n in range(10)], [arena], top=10))


if __name__ == "__main__":
    main()
