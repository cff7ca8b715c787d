#!/usr/bin/env python3
"""Lays the traffic of the traffic trick levels ("Level 15" to "Level 20", build 19 to 24).

Each level gets a loop road east of the ramp, a TrafficSpawner in its middle and the six traffic
car templates the traffic levels know (hidden; the spawner clones them as "<name>(Clone)"). The
level's own kinds are listed several times in the spawner's templates, so most of the road is
cars that count, with the other kinds in between that do not. Run it from the repository root
after changing the layout; it replaces what it wrote before.
"""
import json
import os

TEMPLATE = "traffic car"
KINDS = {  # template name: chassis colour, cabin colour
    "Taxi Traffic": ("#f1c40f", "#2b2b2b"),
    "JunkCar_A Traffic": ("#7b5a3a", "#a59d8f"),
    "Saloon Traffic": ("#2f6db5", "#d7dde6"),
    "CopCar": ("#ffffff", "#1b2a4a"),
    "PickUP_Truck Traffic": ("#b03a2e", "#e6d3b3"),
    "SUV Traffic": ("#2e7d4f", "#1f1f1f"),
}
# build index: level file, counted kinds, weight of each counted kind, cars on the road
LEVELS = {
    19: ("level_15.json", ["Taxi Traffic"], 6, 20),
    20: ("level_16.json", ["JunkCar_A Traffic"], 6, 20),
    21: ("level_17.json", ["Saloon Traffic"], 6, 30),
    22: ("level_18.json", ["CopCar"], 6, 32),
    23: ("level_19.json", ["PickUP_Truck Traffic", "Saloon Traffic"], 4, 32),
    24: ("level_20.json", ["SUV Traffic"], 8, 40),
}
# The spawner draws the kinds from its seed; these seeds give each road a safe margin of its kinds.
SEEDS = {22: 1029}
OTHERS = 2  # kinds on the road that do not count, once each in the templates list

# The loop: a rounded rectangle x 40..140, z -60..100, driven anticlockwise seen from above.
ROAD = [(40, -50), (40, 90), (50, 100), (130, 100), (140, 90), (140, -50), (130, -60), (50, -60)]
WRITTEN = {"Traffic Road", "TrafficSpawner", "Road Surface"} | set(KINDS)


def road_surface():
    # Straights as dark strips just above the ground (no collider: the car drives the ground).
    parts = []
    for i, (a, b) in enumerate(zip(ROAD, ROAD[1:] + ROAD[:1])):
        cx, cz = (a[0] + b[0]) / 2, (a[1] + b[1]) / 2
        dx, dz = b[0] - a[0], b[1] - a[1]
        length = (dx * dx + dz * dz) ** 0.5 + 10
        import math
        yaw = math.degrees(math.atan2(dx, dz))
        parts.append({"name": f"Strip {i}", "transform": {"position": [cx, 0.02, cz], "rotation": [0, round(yaw, 3), 0],
                                                         "scale": [9, 0.04, round(length, 3)]},
                      "components": [{"type": "MeshRenderer", "fields": {"shape": "box", "color": "#3a3d44"}}]})
    return {"name": "Road Surface", "children": parts}


def objects(build):
    _, counted, weight, cars = LEVELS[build]
    others = [k for k in KINDS if k not in counted][(build - 19) % 3:][:OTHERS]
    templates = [k for k in counted for _ in range(weight)] + others
    out = [road_surface(),
           {"name": "Traffic Road", "components": [{"type": "Lane", "fields": {"speedLimit": 6, "loop": True}}],
            "children": [{"name": f"Point {i}", "transform": {"position": [x, 0, z]}} for i, (x, z) in enumerate(ROAD)]},
           {"name": "TrafficSpawner", "tag": "TrafficSpawner", "transform": {"position": [90, 0, 20]},
            "components": [{"type": "TrafficSpawner", "fields": {
                "templates": templates, "lanes": ["Traffic Road"], "maxCars": cars, "spawnRadius": 250,
                "minSpawnDistance": 0, "despawnRadius": 400, "spacing": 10, "spawnsPerStep": 4,
                "seed": SEEDS.get(build, 1000 + build)}}]}]
    for k in [k for k in KINDS if k in templates]:
        body, cabin = KINDS[k]
        out.append({"template": TEMPLATE, "name": k, "active": False,
                    "overrides": [{"object": "Body/Chassis", "component": "MeshRenderer", "fields": {"color": body}},
                                  {"object": "Body/Cabin", "component": "MeshRenderer", "fields": {"color": cabin}}]})
    return out


def main():
    root = os.path.join(os.path.dirname(__file__), "..", "assets", "scenes", "levels")
    for build, (file, *_rest) in LEVELS.items():
        path = os.path.join(root, file)
        with open(path) as f:
            scene = json.load(f)
        scene["objects"] = [o for o in scene["objects"] if o.get("name") not in WRITTEN] + objects(build)
        with open(path, "w") as f:
            json.dump(scene, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
