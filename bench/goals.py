# Speed goals checked by bench/run, one per line:
#
#   Goal(name, numerator, denominator, comparison, limit)
#
# The ratio is numerator / denominator, each the median CPU time of a benchmark
# in the same run. Write a peer on top to state "ours is N times faster":
# Goal("x_vs_peer", "BM_X_Peer", "BM_X_Ours", ">=", N). A denominator of None
# takes the numerator as it is; Counter(benchmark, counter) reads a counter's
# median instead of the time.

from dataclasses import dataclass


@dataclass(frozen=True)
class Counter:
    benchmark: str
    counter: str


@dataclass(frozen=True)
class Goal:
    name: str
    numerator: "str | Counter"
    denominator: "str | Counter | None"
    comparison: str  # "<=" or ">="
    limit: float


GOALS = [
    # Events (bench/events_bench.cpp)
    Goal("event10_vs_raw", "BM_Event10_Ours", "BM_Event10_RawLoop", "<=", 1.2),
    Goal("event10_vs_signals2", "BM_Event10_Signals2", "BM_Event10_Ours", ">=", 8),
    Goal("event10_vs_sigc", "BM_Event10_Sigc", "BM_Event10_Ours", ">=", 2),
    Goal("event1_vs_function", "BM_Event1_Ours", "BM_Event1_StdFunction", "<=", 3),
    Goal("event1_allocations", Counter("BM_Event1_Ours", "allocs_per_iter"), None, "<=", 0),
    Goal("event100_vs_raw", "BM_Event100_Ours", "BM_Event100_RawLoop", "<=", 1.2),
    # The vector removes every equal entry, as Unsubscribe does; our entries are
    # three times its size (owner handle for liveness, two words inline).
    Goal("resubscribe100_vs_vector", "BM_Resubscribe100_Ours", "BM_Resubscribe100_Vector", "<=", 2.5),
    Goal("resubscribe100_vs_signals2", "BM_Resubscribe100_Signals2", "BM_Resubscribe100_Ours", ">=", 1),
    Goal("resubscribe100_vs_sigc", "BM_Resubscribe100_Sigc", "BM_Resubscribe100_Ours", ">=", 1),
    # Save file (bench/storage_bench.cpp): 1,000 int and float variables
    Goal("storage_save_vs_nlohmann", "BM_StorageSave1000_Ours", "BM_StorageSave1000_Nlohmann", "<=", 0.5),
    Goal("storage_load_vs_nlohmann", "BM_StorageLoad1000_Ours", "BM_StorageLoad1000_Nlohmann", "<=", 0.5),
    Goal("storage_save_allocations", Counter("BM_StorageSave1000_Ours", "allocs_per_iter"), None, "<=", 1),
    # Routines (bench/routines_bench.cpp): 10,000 routines against 10,000 std::function calls
    Goal("routines_next_frame_vs_function", "BM_NextFrame10k_Routines", "BM_Calls10k_StdFunction", "<=", 2.5),
    Goal("routines_next_frame_allocations", Counter("BM_NextFrame10k_Routines", "allocs_per_iter"), None, "<=", 0),
    Goal("routines_timed_vs_function", "BM_TimedWaits10k_Routines", "BM_Calls10k_StdFunction", "<=", 1),
    Goal("routine_start_vs_heap_function", "BM_StartRoutine", "BM_StartHeapFunction", "<=", 2),
    Goal("routine_start_allocations", Counter("BM_StartRoutine", "allocs_per_iter"), None, "<=", 0),
    # Tweens (bench/tweens_bench.cpp): 10,000 tweens against a hand-written lerp + ease loop and tweeny
    Goal("tweens_float_vs_hand_loop", "BM_FloatTweens10k_Ours", "BM_FloatTweens10k_HandLoop", "<=", 1.5),
    Goal("tweens_vec3_vs_hand_loop", "BM_Vec3Tweens10k_Ours", "BM_Vec3Tweens10k_HandLoop", "<=", 1.5),
    Goal("tweens_float_vs_tweeny", "BM_FloatTweens10k_Tweeny", "BM_FloatTweens10k_Ours", ">=", 2),
    Goal("tweens_vec3_vs_tweeny", "BM_Vec3Tweens10k_Tweeny", "BM_Vec3Tweens10k_Ours", ">=", 2),
    Goal("tweens_allocations", Counter("BM_FloatTweens10k_Ours", "allocs_per_iter"), None, "<=", 0),
    # Physics (bench/physics_bench.cpp): our world against the same Bullet world stepped directly,
    # and a layer-masked ray cast through our API against Bullet's rayTest on the same world
    Goal("physics_frame_vs_raw_bullet", "BM_PhysicsFrame200_Ours", "BM_PhysicsFrame200_RawBullet", "<=", 1.10),
    Goal("physics_frame_allocations", Counter("BM_PhysicsFrame200_Ours", "allocs_per_iter"), None, "<=", 0),
    Goal("physics_notifications_allocations", Counter("BM_PhysicsNotifications_Ours", "allocs_per_iter"), None, "<=", 0),
    Goal("raycast_vs_raw_bullet", "BM_Raycast64_Ours", "BM_Raycast64_RawBullet", "<=", 1.15),
    # Particles (bench/particles_bench.cpp): 10,000 live particles against a hand-written SoA loop
    Goal("particles_10k_vs_hand_loop", "BM_Particles10k_Ours", "BM_Particles10k_HandLoop", "<=", 1.5),
    Goal("particles_allocations", Counter("BM_Particles10k_Ours", "allocs_per_iter"), None, "<=", 0),
    # Audio (bench/audio_bench.cpp): a pooled one-shot sound (one shared source per clip) played again
    Goal("sound_play_allocations", Counter("BM_SoundPlay_Ours", "allocs_per_iter"), None, "<=", 0),
    # Upgrades (bench/upgrades_bench.cpp): buying a track level against the variable writes it makes
    Goal("upgrade_purchase_vs_variable_write", "BM_UpgradePurchase_Ours", "BM_UpgradePurchase_VariableWrites", "<=", 3.0),
    # Damage (bench/damage_bench.cpp): 1,000 damageables hit once per frame (flash, health
    # variable, bar) against a hand-written loop doing the same writes
    Goal("damage_1000_hits_vs_hand_loop", "BM_Damage1000Hits_Ours", "BM_Damage1000Hits_HandLoop", "<=", 2.0),
    # Soak (bench/soak_bench.cpp): peak resident memory of the runner after 1,000 autoplayed
    # levels against the figure after 100 (one run, so the name carries its settings)
    Goal("soak_memory_growth",
         Counter("BM_AutoplayMemory1000Levels/iterations:1/repeats:1/real_time", "rss_growth"),
         None, "<=", 1.05),
    # Content loading (bench/content_bench.cpp): linear in the objects per file, so four times the
    # objects take about four times as long
    Goal("content_load_160k_vs_40k", "BM_ContentLoad160k", "BM_ContentLoad40k", "<=", 4.2),
    # Composition (bench/content_bench.cpp): 200 levels each based on one base with four
    # overrides, against the same levels written out flat
    Goal("content_overrides_vs_flat", "BM_ContentLevelsComposed", "BM_ContentLevelsFlat", "<=", 1.2),
    # Content (bench/reload_bench.cpp): reloading the shipped content under --watch against a
    # cold load of the same folder (engine, content, scene, first frame)
    Goal("reload_vs_cold_start", "BM_ContentReload", "BM_ContentColdLoad", "<=", 1.2),

]
