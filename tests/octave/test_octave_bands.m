% Octave and third-octave band levels the simulated module computes
% (OCTAVE_DATA), against independent arithmetic on the time data.

%!function h = bands_setup (mode, wave, freq, setup)
%!  % A rack of one module written here; input 1 sees source 1 (0.5 V peak
%!  % sine or noise) at a 20 kHz span (51200 samples/s), 8192-sample
%!  % blocks, octave data on. setup: {command, value} pairs for input 1.
%!  h = rack_session (sprintf ('[module 8]\ninputs = 2\nsources = 1\ntachs = 0\n'));
%!  assert (qda7720 ('setSpan', h, 1, 20000), int32 (0));
%!  assert (qda7720 ('setBlocksize', h, 1, 8192), int32 (0));
%!  assert (qda7720 ('setRange', h, 1, 0), int32 (0));
%!  assert (qda7720 ('setActive', h, 2, 'CHANNEL_OFF'), int32 (0));
%!  assert (qda7720 ('setSourceMode', h, 4097, wave), int32 (0));
%!  assert (qda7720 ('setSineFreq', h, 4097, freq), int32 (0));
%!  assert (qda7720 ('setAmpScale', h, 4097, 0.5), int32 (0));
%!  assert (qda7720 ('setActive', h, 4097, 'CHANNEL_ON'), int32 (0));
%!  assert (qda7720 ('setEnable', h, 1, 'ENABLE_TYPE_OCTAVE', 'ENABLE_ON'), int32 (0));
%!  assert (qda7720 ('setOctaveMode', h, 1, mode), int32 (0));
%!  for k = 1:2:numel (setup)
%!    assert (qda7720 (setup{k}, h, 1, setup{k + 1}), int32 (0));
%!  end
%!  assert (qda7720 ('initMeasure', h, 1), int32 (0));
%!endfunction

%!function [x, n] = read_type (h, type, count)
%!  [st, x, n] = qda7720 ('readFloat64Data', h, 1, type, count, 'WAIT_FLAG');
%!  assert (st, int32 (0));
%!endfunction

%!test
%! % A steady tone at a band's mid frequency reads its RMS in that band, the
%! % neighbours at least 15 dB lower (before weighting); at the edge between
%! % two bands it splits about equally. Bands 100 Hz .. 10 kHz: 21 thirds; 1 kHz is the
%! % 11th, 1122 Hz the edge between the 11th and the 12th.
%! rms = 0.5 / sqrt (2);
%! a100 = 10 ^ (-19.1 / 20);       % A-weighting of the 100 Hz band
%! cases = {
%!   % tone  settings                                                   band  expected  neighbours
%!   1000,  {'setOctaveAvgMode', 'OCTAVE_AVG_MODE_LIN', 'setOctaveIntTime', 0.1}, 11, rms, [10 12]
%!   1000,  {'setOctaveAvgMode', 'OCTAVE_AVG_MODE_EXP', 'setOctaveTimeConst', 0.125}, 11, rms, [10 12]
%!   100,   {'setWeighting', 'WEIGHTING_A', 'setOctaveIntTime', 0.1}, 1, rms * a100, []
%! };
%! for c = 1:rows (cases)
%!   [tone, setup, band, expected, neighbours] = cases{c, :};
%!   h = bands_setup ('OCTAVE_MODE_THIRD', 'SOURCE_MODE_SINE', tone, ...
%!                    [{'setOctaveStartFreq', 100, 'setOctaveStopFreq', 10000}, setup]);
%!   unwind_protect
%!     [st, count] = qda7720 ('getOctaveBlocksize', h, 1);
%!     assert (count, int32 (21));
%!     for b = 1:8      % 1.28 s: five time constants, twelve integration times
%!       [x, n] = read_type (h, 'OCTAVE_DATA', 64);
%!     end
%!     assert (n, int32 (21));
%!     assert (20 * log10 (x(band) / expected), 0, 0.2);
%!     assert (all (20 * log10 (x(neighbours) / x(band)) <= -15));
%!   unwind_protect_cleanup
%!     st = qda7720 ('close', h);
%!   end_unwind_protect
%! end
%! h = bands_setup ('OCTAVE_MODE_THIRD', 'SOURCE_MODE_SINE', 1000 * 10 ^ 0.05, ...
%!                  {'setOctaveStartFreq', 100, 'setOctaveStopFreq', 10000, 'setOctaveIntTime', 0.1});
%! unwind_protect
%!   for b = 1:4
%!     x = read_type (h, 'OCTAVE_DATA', 64);
%!   end
%!   assert (10 * log10 (x(11:12)' .^ 2 / rms ^ 2), [-3 -3], 0.5);
%!   assert (10 * log10 (sum (x(11:12) .^ 2) / rms ^ 2), 0, 0.3);
%! unwind_protect_cleanup
%!   st = qda7720 ('close', h);
%! end_unwind_protect

%!test
%! % The third-octave bands of white noise add up to its power in the range
%! % they cover, computed from the time data of the same block: integrating
%! % over exactly one block (0.16 s), block and period coincide.
%! h = bands_setup ('OCTAVE_MODE_THIRD', 'SOURCE_MODE_RAND', 1000, ...
%!                  {'setOctaveStartFreq', 100, 'setOctaveStopFreq', 20000, 'setOctaveIntTime', 0.16});
%! unwind_protect
%!   for b = 1:4
%!     t = read_type (h, 'TIME_DATA', 8192);
%!     [x, n] = read_type (h, 'OCTAVE_DATA', 64);
%!   end
%!   assert (n, int32 (24));                       % 100 Hz .. 19.95 kHz
%!   lo = 100 * 10 ^ -0.05;
%!   hi = 1000 * 10 ^ 1.35;
%!   X = fft (t);
%!   f = (0:8191)' * 51200 / 8192;
%!   inside = f >= lo & f <= hi;
%!   power = 2 * sum (abs (X(inside)) .^ 2) / 8192 ^ 2;
%!   assert (10 * log10 (sum (x .^ 2) / power), 0, 0.5);
%! unwind_protect_cleanup
%!   st = qda7720 ('close', h);
%! end_unwind_protect

%!test
%! % How many bands a read gives: from the band nearest OctaveStartFreq to
%! % the one nearest OctaveStopFreq, mid frequencies up to the span only
%! % (full octaves: upper edge below half the sample rate too). The count
%! % getOctaveBlocksize reports is the count a read writes.
%! cases = {
%!   'OCTAVE_MODE_THIRD', 100,  10000, 20000, 21
%!   'OCTAVE_MODE_FULL',  31.5, 16000, 20000, 10
%!   'OCTAVE_MODE_THIRD', 3.15, 20000, 5000,  32   % 5012 Hz lies above the span
%!   'OCTAVE_MODE_FULL',  1000, 2000,  2000,  1    % 1995 Hz: upper edge above 2560 Hz
%!   'OCTAVE_MODE_THIRD', 1000, 2000,  2000,  4    % thirds up to 1995 Hz
%!   'OCTAVE_MODE_THIRD', 1000, 100,   20000, 0
%! };
%! for c = 1:rows (cases)
%!   [mode, start, stop, span, expected] = cases{c, :};
%!   h = bands_setup (mode, 'SOURCE_MODE_SINE', 1000, ...
%!                    {'setOctaveStartFreq', start, 'setOctaveStopFreq', stop});
%!   unwind_protect
%!     assert (qda7720 ('finishMeasure', h, 1), int32 (0));
%!     assert (qda7720 ('setSpan', h, 1, span), int32 (0));
%!     [st, count] = qda7720 ('getOctaveBlocksize', h, 1);
%!     assert (count, int32 (expected));
%!     assert (qda7720 ('initMeasure', h, 1), int32 (0));
%!     [x, n] = read_type (h, 'OCTAVE_DATA', 64);
%!     assert (n, int32 (expected));
%!   unwind_protect_cleanup
%!     st = qda7720 ('close', h);
%!   end_unwind_protect
%! end

%!test
%! % OCTAVE_HOLD_MODE_MAX holds a band's largest value: once the tone stops,
%! % the held band keeps its RMS while the exponential detector decays.
%! rms = 0.5 / sqrt (2);
%! cases = {'OCTAVE_HOLD_MODE_MAX', 0, 0.2; 'OCTAVE_HOLD_MODE_OFF', -60, 40};
%! for c = 1:rows (cases)
%!   [hold, expected, tolerance] = cases{c, :};
%!   h = bands_setup ('OCTAVE_MODE_THIRD', 'SOURCE_MODE_SINE', 1000, ...
%!                    {'setOctaveStartFreq', 100, 'setOctaveStopFreq', 10000, ...
%!                     'setOctaveAvgMode', 'OCTAVE_AVG_MODE_EXP', 'setOctaveHoldMode', hold});
%!   unwind_protect
%!     for b = 1:6
%!       x = read_type (h, 'OCTAVE_DATA', 64);
%!     end
%!     assert (20 * log10 (x(11) / rms), 0, 0.2);
%!     assert (qda7720 ('setActive', h, 4097, 'CHANNEL_OFF'), int32 (0));
%!     for b = 1:8      % 1.28 s: ten time constants
%!       x = read_type (h, 'OCTAVE_DATA', 64);
%!     end
%!     assert (20 * log10 (x(11) / rms), expected, tolerance);
%!   unwind_protect_cleanup
%!     st = qda7720 ('close', h);
%!   end_unwind_protect
%! end
