#pragma once

namespace vertanum::velkar {

// Where the parameters live in the program image of a Velkar panel.
inline constexpr unsigned kPartitions = 0x2E80;      // 2 bytes per partition: own, added loops
inline constexpr unsigned kDevicesPresent = 0x2F00;  // + n: device n on channel 2
inline constexpr unsigned kNetworkAddress = 0x2F20;
inline constexpr unsigned kSirenMode = 0x2F21;
inline constexpr unsigned kSirenDuration = 0x2F22;
inline constexpr unsigned kReintrusion = 0x2F23;
inline constexpr unsigned kSirenOnArming = 0x2F24;
inline constexpr unsigned kBuzzer = 0x2F25;
inline constexpr unsigned kLoopPurposes = 0x2F26;
inline constexpr unsigned kDetectorTypes = 0x2F27;
inline constexpr unsigned kFireLoopPowerOff = 0x2F28;  // + n: readiness time of loop n
inline constexpr unsigned kInitialStates = 0x2F31;
inline constexpr unsigned kRepeatOnEvent = 0x2F32;
inline constexpr unsigned kAttentionGroups = 0x2F39;  // + k: К1's "Внимание" group k
inline constexpr unsigned kDelays = 0x2F51;           // + e: switch-on delay of Кe
inline constexpr unsigned kDurations = 0x2F55;        // + e: on-duration of Кe
inline constexpr unsigned kPauses = 0x2F59;           // + e: pulse pause of Кe
inline constexpr unsigned kLoopDelays = 0x2F5E;       // + 2(n-1): arming, + 1: entry delay
inline constexpr unsigned kReactOnDisarming = 0x2F6E;
inline constexpr unsigned kDisarmingReaction = 0x2F6F;
inline constexpr unsigned kSpecialMode = 0x2F70;
inline constexpr unsigned kNetworkMode = 0x2F71;  // bit 1 network member, bit 0 master
inline constexpr unsigned kRoleCode = 0x2F72;

inline constexpr int kOwnLoops = 8;
inline constexpr int kOutputs = 4;
inline constexpr int kPartitionCount = 64;

}  // namespace vertanum::velkar
