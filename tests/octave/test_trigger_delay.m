% A level trigger with a trigger delay: the block begins the delay after the
% crossing, never before it.

%!function h = trigger_setup (delay)
%!  % Input 1 (full scale 1 V) sees source 1 playing a 0.5 V sine of 100 Hz;
%!  % at 12800 samples/s a period is 128 samples. The input triggers itself
%!  % on a rise through 0.25 V after the signal was below -0.25 V.
%!  h = sine_session (100, 0.5);
%!  filters_off (h, 1);
%!  assert (qda7720 ('setTrigger', h, 1, 'TRIGGER_MODE_LEVEL', 'TRIGGER_SLOPE_POS', 0.25, 0.5, delay, 1), int32 (0));
%!  assert (qda7720 ('initMeasure', h, 1), int32 (0));
%!endfunction

%!function [t, start, corr] = first_block (delay)
%!  % The first triggered block and where it starts, in samples.
%!  h = trigger_setup (delay);
%!  unwind_protect
%!    [st, got] = qda7720 ('getTriggerDelay', h, 1);
%!    assert (st, int32 (0));
%!    assert (got, int32 (delay));
%!    [st, t, n] = qda7720 ('readFloat64Data', h, 1, 'TIME_DATA', 1024, 'WAIT_FLAG');
%!    assert (st, int32 (0));
%!    assert (n, int32 (1024));
%!    [st, start_s, corr, r1, r2, info, number, span, fs] = qda7720 ('readTrailerData', h);
%!    assert (st, int32 (0));
%!    assert (fs, 12800);
%!    start = start_s * fs;
%!  unwind_protect_cleanup
%!    st = qda7720 ('close', h);
%!  end_unwind_protect
%!endfunction

%!test
%! % Without a delay the block begins at the crossing. The sine starts
%! % at 0 V, so the trigger is ready only after its first fall below
%! % -0.25 V: the crossing is the second rise, between samples 138 and 139.
%! [t0, n0, corr] = first_block (0);
%! assert (n0, 139);
%! assert (t0(1) >= 0.25 && t0(1) < 0.25 + 0.5 * 2 * pi / 128);
%! assert (t0(2) > t0(1));
%! before = 0.5 * sin (2 * pi * 10 / 128);
%! at = 0.5 * sin (2 * pi * 11 / 128);
%! assert (corr, (0.25 - before) / (at - before) - 1, 5e-3);
%! % Delays within the block, one beyond it and one of whole periods:
%! % each block starts the delay after the same crossing.
%! delays = [1 5 300 1023 1280 1285];
%! for d = delays
%!   [t, n] = first_block (d);
%!   assert (n, n0 + d, 1e-6);
%!   if d < 1024
%!     % The same samples, d later: every sample is a function of its index.
%!     assert (t(1:1024 - d), t0(1 + d:1024), 1e-12);
%!   else
%!     % Whole periods later the sine repeats (the noise does not).
%!     k = mod (d, 128);
%!     assert (t(1:1024 - k), t0(1 + k:1024), 1e-3);
%!   end
%! end

%!test
%! % Without hysteresis the band is the level itself: the trigger is ready
%! % as soon as the signal is below the level, and fires on the first rise
%! % (between samples 10 and 11).
%! h = open_module ();
%! unwind_protect
%!   assert (qda7720 ('setSpan', h, 1, 5000), int32 (0));
%!   assert (qda7720 ('setRange', h, 1, 0), int32 (0));
%!   filters_off (h, 1);
%!   play_sine (h, 100, 0.5);
%!   assert (qda7720 ('setTrigger', h, 1, 'TRIGGER_MODE_LEVEL', 'TRIGGER_SLOPE_POS', 0.25, 0, 3, 1), int32 (0));
%!   assert (qda7720 ('initMeasure', h, 1), int32 (0));
%!   [st, t, n] = qda7720 ('readFloat64Data', h, 1, 'TIME_DATA', 1024, 'WAIT_FLAG');
%!   assert (st, int32 (0));
%!   [st, start, c, r1, r2, info, number, span, fs] = qda7720 ('readTrailerData', h);
%!   assert (start * 12800, 11 + 3, 1e-6);
%! unwind_protect_cleanup
%!   st = qda7720 ('close', h);
%! end_unwind_protect

%!test
%! % A software trigger: the block starts the delay after it as well.
%! delays = [0 7 300];
%! t = cell (size (delays));
%! for k = 1:numel (delays)
%!   h = open_module ();
%!   unwind_protect
%!     assert (qda7720 ('setSpan', h, 1, 5000), int32 (0));
%!     assert (qda7720 ('setSourceMode', h, 4097, 'SOURCE_MODE_SINE'), int32 (0));
%!     assert (qda7720 ('setActive', h, 4097, 'CHANNEL_ON'), int32 (0));
%!     assert (qda7720 ('setAutoTrigger', h, 1, 'MANUAL_TRIGGER'), int32 (0));
%!     assert (qda7720 ('setTriggerDelay', h, 1, delays(k)), int32 (0));
%!     assert (qda7720 ('initMeasure', h, 1), int32 (0));
%!     [st, x, n] = qda7720 ('readFloat64Data', h, 1, 'TIME_DATA', 1024, 'NO_WAIT_FLAG');
%!     assert (st < 0);                             % no trigger yet, no block
%!     assert (qda7720 ('triggerMeasure', h, 1, 0), int32 (0));
%!     [st, t{k}, n] = qda7720 ('readFloat64Data', h, 1, 'TIME_DATA', 1024, 'WAIT_FLAG');
%!     assert (st, int32 (0));
%!     [st, start, c, r1, r2, info, number, span, fs] = qda7720 ('readTrailerData', h);
%!     assert (start * 12800, delays(k), 1e-6);
%!   unwind_protect_cleanup
%!     st = qda7720 ('close', h);
%!   end_unwind_protect
%! end
%! for k = 2:numel (delays)
%!   d = delays(k);
%!   assert (t{k}(1:1024 - d), t{1}(1 + d:1024), 1e-12);
%! end
