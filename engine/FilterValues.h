#pragma once

/** Roundings and the on/off rules of the filter parameters, shared by the parameter texts, the engine and the
    change tracking. Pure functions, safe on any thread. */

/** Nearest integer, halves away from zero (10.5 gives 11, -10.5 gives -11); NaN gives 0. */
int roundHalfAwayFromZero (float value) noexcept;

/** Nearest integer, halves to the even neighbour (10.5 gives 10, 11.5 gives 12); NaN gives 0. */
int roundHalfToEven (float value) noexcept;

/** Stored form of an output high-pass value: 0 (off) below 10 Hz, else whole hertz up to 20000. */
float sanitiseHpfValue (float value) noexcept;

/** Stored form of an output low-pass value: 20001 (off) above 20000 Hz, else whole hertz from 10. */
float sanitiseLpfValue (float value) noexcept;

bool isHpfActive (float value) noexcept;
bool isLpfActive (float value) noexcept;

/** Cut-off the high-pass is designed at; an off filter keeps 10 Hz so that it can fade out. */
float hpfDesignCutoff (float value) noexcept;

/** Cut-off the low-pass is designed at, kept below the Nyquist frequency. */
float lpfDesignCutoff (float value, double sampleRate) noexcept;

/** Side-chain high-pass step index to hertz: 0 is off, 1..241 are 10..250 Hz. */
float scHpfIndexToHz (int index) noexcept;
