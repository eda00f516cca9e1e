#pragma once

/** A steady block runs stage by stage over runs of at most this many samples: what one pass hands to the next
    stays small enough for the first-level cache. */
inline constexpr int maxRunLength = 256;
