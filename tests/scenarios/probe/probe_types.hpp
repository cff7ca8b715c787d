#pragma once
// Component types of the scenario-runner test build only: fields of every kind, actions of every
// argument kind, class-level values, hooks that count and log, and a button that calls bindings.
// They let the engine-level scenario scripts exercise every command without game code.
void registerProbeTypes();
