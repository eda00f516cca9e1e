/*
 * Answers each meter query by passing it, channel included, to the processor's accessor of the
 * same name; nothing is cached or converted here.
 */
#include "editor/ProcessorMeterReadings.h"

#include "plugin/LUMOAudioProcessor.h"

int ProcessorMeterReadings::getMeterUpdateCount() const { return processor.getMeterUpdateCount(); }

float ProcessorMeterReadings::getOutputLevelDb (int channel) const { return processor.getOutputLevelDb (channel); }

float ProcessorMeterReadings::getGainReductionDb (int channel) const { return processor.getGainReductionDb (channel); }

int ProcessorMeterReadings::getTotalNumOutputChannels() const { return processor.getTotalNumOutputChannels(); }
