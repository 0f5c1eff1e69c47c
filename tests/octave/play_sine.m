function play_sine (h, freq, amplitude)
  % Source 1 (channel 4097) on, playing a sine of freq Hz and the given peak
  % volts.
  assert (qda7720 ('setSourceMode', h, 4097, 'SOURCE_MODE_SINE'), int32 (0));
  assert (qda7720 ('setSineFreq', h, 4097, freq), int32 (0));
  assert (qda7720 ('setAmpScale', h, 4097, amplitude), int32 (0));
  assert (qda7720 ('setActive', h, 4097, 'CHANNEL_ON'), int32 (0));
end
