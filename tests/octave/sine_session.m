function h = sine_session (freq, amplitude)
  % A session where input 1 (full scale 1 V, 1024-sample blocks at 12800
  % samples/s, a line every 12.5 Hz) sees source 1 playing a sine of freq
  % Hz and the given peak volts.
  h = open_module ();
  assert (qda7720 ('setSpan', h, 1, 5000), int32 (0));
  assert (qda7720 ('setBlocksize', h, 1, 1024), int32 (0));
  assert (qda7720 ('setRange', h, 1, 0), int32 (0));
  play_sine (h, freq, amplitude);
end
