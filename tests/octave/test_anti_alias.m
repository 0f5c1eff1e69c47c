% The inputs' anti-alias filters act on everything an input sees: flat to
% the span, falling through the transition band, and with them off what
% lies above half the sample rate aliases. Shown on the time data.

%!function h = alias_setup (mode, freq, filters)
%!  % A rack of one module written here: input 1 alone sees source 1 (0.4 V
%!  % peak) at a 20 kHz span (51200 samples/s), 1 V range, 8192-sample
%!  % blocks.
%!  h = rack_session (sprintf ('[module 8]\ninputs = 2\nsources = 1\ntachs = 0\n'));
%!  assert (qda7720 ('setActive', h, 2, 'CHANNEL_OFF'), int32 (0));
%!  assert (qda7720 ('setSpan', h, 1, 20000), int32 (0));
%!  assert (qda7720 ('setBlocksize', h, 1, 8192), int32 (0));
%!  assert (qda7720 ('setRange', h, 1, 0), int32 (0));
%!  assert (qda7720 ('setAntiAliasAnalog', h, 1, filters), int32 (0));
%!  assert (qda7720 ('setAntiAliasDigital', h, 1, filters), int32 (0));
%!  assert (qda7720 ('setSourceMode', h, 4097, mode), int32 (0));
%!  assert (qda7720 ('setSineFreq', h, 4097, freq), int32 (0));
%!  assert (qda7720 ('setAmpScale', h, 4097, 0.4), int32 (0));
%!  assert (qda7720 ('setActive', h, 4097, 'CHANNEL_ON'), int32 (0));
%!  assert (qda7720 ('initMeasure', h, 1), int32 (0));
%!endfunction

%!function [p, f] = density (h, blocks)
%!  % Power density of the time data (Hanning window), averaged over blocks.
%!  w = 0.5 - 0.5 * cos (2 * pi * (0:8191)' / 8192);
%!  p = zeros (4096, 1);
%!  for b = 1:blocks
%!    [st, x, n] = qda7720 ('readFloat64Data', h, 1, 'TIME_DATA', 8192, 'WAIT_FLAG');
%!    assert (st, int32 (0));
%!    X = fft (x(:) .* w);
%!    p += abs (X(1:4096)) .^ 2 / blocks;
%!  end
%!  f = (0:4095)' * 51200 / 8192;
%!endfunction

%!test
%! % Random noise with the filters on: flat within 0.5 dB up to 90 % of the
%! % span (means over 400 Hz bands), and in the last 5 % below half the
%! % sample rate at least 60 dB below the density in the span.
%! h = alias_setup ('SOURCE_MODE_RAND', 1000, 'ANTI_ALIAS_ANALOG_ON');
%! unwind_protect
%!   [p, f] = density (h, 64);
%!   inside = p(f >= 100 & f < 18000);
%!   bands = mean (reshape (inside(1:2816), 64, []));
%!   level = mean (inside);
%!   assert (10 * log10 (bands / level), zeros (size (bands)), 0.5);
%!   top = p(f >= 0.95 * 25600);
%!   assert (10 * log10 (mean (top) / level) <= -60);
%!   assert (10 * log10 (max (top) / level) <= -55);
%! unwind_protect_cleanup
%!   st = qda7720 ('close', h);
%! end_unwind_protect

%!test
%! % A tone above half the sample rate (46.2 kHz at 51200 samples/s): with
%! % the filters off it aliases to 5 kHz at its full amplitude; with them on
%! % it is gone (80 dB down). Noise with the filters off keeps its
%! % density up to half the sample rate.
%! cases = {
%!   'ANTI_ALIAS_ANALOG_OFF', 0, 0.5
%!   'ANTI_ALIAS_ANALOG_ON', -200, -75    % 80 dB, read over the input's own noise
%! };
%! for c = 1:rows (cases)
%!   [filters, low, high] = cases{c, :};
%!   h = alias_setup ('SOURCE_MODE_SINE', 51200 - 5000, filters);
%!   unwind_protect
%!     [p, f] = density (h, 1);
%!     % A Hanning-windowed tone of peak A on a line: |X| = A N / 4.
%!     level = 20 * log10 (sqrt (p(f == 5000)) * 4 / 8192 / 0.4);
%!     assert (level >= low && level <= high, sprintf ('%s: %.1f dB', filters, level));
%!   unwind_protect_cleanup
%!     st = qda7720 ('close', h);
%!   end_unwind_protect
%! end
%! h = alias_setup ('SOURCE_MODE_RAND', 1000, 'ANTI_ALIAS_ANALOG_OFF');
%! unwind_protect
%!   [p, f] = density (h, 16);
%!   level = mean (p(f >= 100 & f < 18000));
%!   assert (10 * log10 (mean (p(f >= 0.95 * 25600)) / level), 0, 0.5);
%! unwind_protect_cleanup
%!   st = qda7720 ('close', h);
%! end_unwind_protect
