#!/usr/bin/env python3
"""Writes the settings screen and fps counter templates (assets/scenes/templates/) and the
"Settings" scene that shows the screen on its own (assets/scenes/menus/settings.json).

Run from the repository root after changing the layout here; SettingsScreen finds its labels by
the object paths made below ("Panel/<Row>/Value" for steppers, "Panel/<Row>/Switch/Label" for
switches, "Panel/Bind <n>/Key/Label" and ".../Pad/Label" for bindings).
"""
import json
import os

ACTIONS = ["Accelerate", "Brake", "Steer Left", "Steer Right", "Handbrake", "Boost"]
ROOT = "Settings Screen"


def rect(pos, size, amin=(0.5, 0.5), amax=(0.5, 0.5)):
    return {"type": "RectTransform", "fields": {"anchorMin": list(amin), "anchorMax": list(amax),
                                                 "anchoredPosition": list(pos), "size": list(size)}}


def text(name, pos, size, s, font=24, color="#ffffff", align="MiddleCenter"):
    return {"name": name, "components": [rect(pos, size), {"type": "Text", "fields": {
        "text": s, "fontSize": font, "color": color, "alignment": align, "raycastTarget": False}}]}


def button(name, pos, size, label, action, arg=None, color="#3a4252", label_color="#ffffff", font=22):
    call = {"target": ROOT, "component": "SettingsScreen", "action": action}
    if arg is not None:
        call.update({"argType": "int", "intValue": arg})
    return {"name": name, "components": [rect(pos, size), {"type": "Image", "fields": {"color": color}},
                                         {"type": "Button", "fields": {"onClick": [call]}}],
            "children": [text("Label", (0, 0), size, label, font, label_color)]}


def row(name, caption, y, x, value_children):
    return {"name": name, "components": [rect((x, y), (480, 52))],
            "children": [text("Caption", (-130, 0), (220, 52), caption, 24, "#c9d1e0", "MiddleLeft")] + value_children}


def stepper(name, caption, y, x, action):
    return row(name, caption, y, x, [button("Less", (40, 0), (52, 44), "<", action, -1),
                                     text("Value", (145, 0), (150, 44), ""),
                                     button("More", (250, 0), (52, 44), ">", action, 1)])


def switch(name, caption, y, x, action):
    return row(name, caption, y, x, [button("Switch", (145, 0), (262, 44), "", action)])


def screen():
    left, right = -270, 290
    rows = [text("Title", (0, 270), (600, 60), "SETTINGS", 40, "#f2a93b"),
            text("Sound", (left, 210), (480, 40), "SOUND", 26, "#f2a93b", "MiddleLeft"),
            stepper("Master", "Master volume", 165, left, "Master"),
            stepper("Music", "Music", 110, left, "Music"),
            stepper("Effects", "Effects", 55, left, "Effects"),
            text("Display", (left, 0), (480, 40), "DISPLAY", 26, "#f2a93b", "MiddleLeft"),
            stepper("Resolution", "Resolution", -45, left, "Resolution"),
            switch("Fullscreen", "Fullscreen", -100, left, "Fullscreen"),
            switch("Vsync", "Vsync", -155, left, "Vsync"),
            switch("Fps", "FPS counter", -210, left, "FpsToggle"),
            text("Driving", (right, 210), (480, 40), "CONTROLS", 26, "#f2a93b", "MiddleLeft"),
            switch("Controls", "Touch scheme", 165, right, "ControlScheme"),
            text("Header Key", (right + 60, 120), (150, 30), "KEY", 20, "#c9d1e0"),
            text("Header Pad", (right + 200, 120), (150, 30), "GAMEPAD", 20, "#c9d1e0")]
    for i, a in enumerate(ACTIONS):
        y = 80 - 50 * i
        rows.append({"name": "Bind %d" % i, "components": [rect((right, y), (480, 46))], "children": [
            text("Caption", (-130, 0), (220, 46), a, 22, "#c9d1e0", "MiddleLeft"),
            button("Key", (60, 0), (130, 40), "", "BindKey", i, font=20),
            button("Pad", (200, 0), (130, 40), "", "BindPad", i, font=20)]})
    rows.append(text("Hint", (right, -235), (480, 30), "Arrows and right shift always drive too", 18, "#8a93a6"))
    rows.append(button("Defaults", (-150, -280), (240, 56), "DEFAULTS", "Defaults"))
    rows.append(button("Back", (150, -280), (240, 56), "BACK", "Close", color="#f2a93b", label_color="#1b1b1b"))
    panel = {"name": "Panel", "components": [rect((0, 0), (1180, 660)),
                                             {"type": "Image", "fields": {"color": "#14161cf2", "raycastTarget": True}}],
             "children": rows}
    shade = {"name": "Shade", "components": [rect((0, 0), (0, 0), (0, 0), (1, 1)),
                                             {"type": "Image", "fields": {"color": "#000000a0", "raycastTarget": True}}]}
    return {"version": 1, "object": {"name": ROOT, "components": [
        {"type": "Canvas", "fields": {"referenceResolution": [1280, 720], "sortOrder": 50}},
        rect((0, 0), (0, 0), (0, 0), (1, 1)),
        {"type": "SettingsScreen"}], "children": [shade, panel]}}


def fps_counter():
    # Top left, under a level's name and clear of its pause and repair buttons.
    label = {"name": "Label", "components": [rect((125, -100), (220, 30), (0, 1), (0, 1)), {"type": "Text", "fields": {
        "text": "", "fontSize": 20, "color": "#ffff66", "alignment": "MiddleLeft", "raycastTarget": False}}]}
    return {"version": 1, "object": {"name": "FPS Counter", "components": [
        {"type": "Canvas", "fields": {"referenceResolution": [1280, 720], "sortOrder": 90}},
        rect((0, 0), (0, 0), (0, 0), (1, 1)),
        {"type": "FpsCounter", "fields": {"label": "FPS Counter/Label"}}], "children": [label]}}


def settings_scene():
    # Closing the screen here goes to the main menu.
    return {"version": 1, "objects": [
        {"template": "main camera"}, {"template": "event system"},
        {"template": "settings screen", "overrides": [
            {"component": "SettingsScreen", "fields": {"closeToScene": "Main Menu"}}]}]}


def write(name, doc, folder="templates"):
    path = os.path.join("assets", "scenes", folder, name)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


write("settings_screen.json", screen())
write("fps_counter.json", fps_counter())
write("settings.json", settings_scene(), "menus")
