% Frequency data the simulated module computes itself: module averaging by
% mode, the window, and the time and frequency data of one block.

%!function h = tone_setup (tone, blocks_to_average, mode)
%!  % Input 1 sees source 1 playing a 0.5 V sine; 1024-sample blocks at
%!  % 12800 samples/s put a line every 12.5 Hz. Frequency data on.
%!  h = sine_session (tone, 0.5);
%!  assert (qda7720 ('setEnable', h, 1, 'ENABLE_TYPE_FREQ', 'ENABLE_ON'), int32 (0));
%!  assert (qda7720 ('setAvgMode', h, 1, mode), int32 (0));
%!  assert (qda7720 ('setAvgNumber', h, 1, blocks_to_average), int32 (0));
%!  assert (qda7720 ('initMeasure', h, 1), int32 (0));
%!endfunction

%!function x = read_freq (h)
%!  [st, x, n] = qda7720 ('readFloat64Data', h, 1, 'FREQ_DATA', 512, 'WAIT_FLAG');
%!  assert (st, int32 (0));
%!  assert (n, int32 (512));
%!endfunction

%!function [info, number] = trailer (h)
%!  [st, t1, t2, t3, t4, info, number, t5, t6] = qda7720 ('readTrailerData', h);
%!  assert (st, int32 (0));
%!endfunction

%!function s = floor_spread (x)
%!  % Relative spread of the noise floor, well away from the 1000 Hz tone.
%!  lines = x(200:500);
%!  s = std (lines) / mean (lines);
%!endfunction

%!test
%! % Linear averaging over N blocks: the floor's spread falls as 1/sqrt(N),
%! % the tone keeps its amplitude, the trailer marks the finished average.
%! counts = [1 4 16];
%! spread = zeros (size (counts));
%! for c = 1:numel (counts)
%!   N = counts(c);
%!   h = tone_setup (1000, N, 'AVG_LIN');
%!   unwind_protect
%!     for b = 1:N
%!       x = read_freq (h);
%!       [info, number] = trailer (h);
%!       assert (number, int32 (b));
%!       assert (bitand (info, 16) != 0, b == N);    % TRAILER_INFO_STOP: average done
%!     end
%!     spread(c) = floor_spread (x);
%!     [peak, line] = max (x);
%!     assert (line - 1, 80);                       % 1000 Hz
%!     assert (peak, 0.5, 0.01);
%!   unwind_protect_cleanup
%!     st = qda7720 ('close', h);
%!   end_unwind_protect
%! end
%! assert (spread(1), 0.52, 0.1);                   % one block: a Rayleigh floor
%! assert (spread .* sqrt (counts), spread(1) * ones (size (counts)), 0.2 * spread(1));

%!test
%! % Without averaging the floor keeps its spread block after block.
%! h = tone_setup (1000, 16, 'AVG_NONE');
%! unwind_protect
%!   s = zeros (1, 10);
%!   for b = 1:10
%!     s(b) = floor_spread (read_freq (h));
%!     [info, number] = trailer (h);
%!     assert (bitand (info, 16), int32 (0));
%!   end
%!   assert (s, 0.52 * ones (1, 10), 0.12);
%! unwind_protect_cleanup
%!   st = qda7720 ('close', h);
%! end_unwind_protect

%!test
%! % Every mode over 16 blocks against the same 16 blocks unaveraged.
%! modes = {'AVG_NONE', 'AVG_LIN', 'AVG_RMS', 'AVG_PEAK', 'AVG_EXPO'};
%! floor_mean = zeros (1, numel (modes));
%! spread = zeros (1, numel (modes));
%! for m = 1:numel (modes)
%!   h = tone_setup (1000, 16, modes{m});
%!   unwind_protect
%!     assert (qda7720 ('setAvgWeight', h, 1, 4), int32 (0));
%!     for b = 1:16
%!       x = read_freq (h);
%!     end
%!     floor_mean(m) = mean (x(200:500));
%!     spread(m) = floor_spread (x);
%!     assert (max (x), 0.5, 0.01);                 % the tone stays in every mode
%!   unwind_protect_cleanup
%!     st = qda7720 ('close', h);
%!   end_unwind_protect
%! end
%! assert (spread(2) < 0.2 && spread(3) < 0.2);     % linear and rms: 16 blocks
%! assert (floor_mean(3) > floor_mean(2));          % rms above the mean magnitude
%! assert (floor_mean(4) > 1.8 * floor_mean(1));    % peak hold lifts the floor
%! assert (spread(5) > spread(2) && spread(5) < 0.5 * spread(1));  % a weight of 4

%!test
%! % AvgUpdate: the offered average changes every AvgUpdate blocks.
%! h = tone_setup (1000, 8, 'AVG_LIN');
%! unwind_protect
%!   assert (qda7720 ('setAvgUpdate', h, 1, 4), int32 (0));
%!   x = cell (1, 8);
%!   for b = 1:8
%!     x{b} = read_freq (h);
%!   end
%!   assert (isequal (x{1}, x{2}, x{3}));
%!   assert (! isequal (x{3}, x{4}));
%!   assert (isequal (x{4}, x{5}, x{6}, x{7}));
%!   assert (! isequal (x{7}, x{8}));
%! unwind_protect_cleanup
%!   st = qda7720 ('close', h);
%! end_unwind_protect

%!test
%! % A tone half-way between two lines: each window loses what it should.
%! windows = {'WINDOW_UNIFORM', 0.5 * 2 / pi; 'WINDOW_HANNING', 0.5 * 0.8488; 'WINDOW_FLATTOP', 0.5};
%! h = tone_setup (1006.25, 1, 'AVG_NONE');
%! unwind_protect
%!   far = zeros (1, rows (windows));
%!   for w = 1:rows (windows)
%!     assert (qda7720 ('setWindow', h, 1, windows{w, 1}), int32 (0));
%!     x = read_freq (h);
%!     assert (max (x), windows{w, 2}, 0.01 * 0.5);
%!     far(w) = x(300);                             % 220 lines from the tone
%!   end
%!   assert (far(1) > 30 * far(2));                 % leakage of the uniform window
%! unwind_protect_cleanup
%!   st = qda7720 ('close', h);
%! end_unwind_protect

%!test
%! % Time data and then frequency data come from the same block: the
%! % spectrum is the Hanning-windowed transform of the time data read.
%! h = tone_setup (1000, 1, 'AVG_NONE');
%! unwind_protect
%!   n = 1024;
%!   w = 0.5 - 0.5 * cos (2 * pi * (0:n-1)' / n);
%!   for b = 1:10
%!     [st, t, count] = qda7720 ('readFloat64Data', h, 1, 'TIME_DATA', n, 'WAIT_FLAG');
%!     assert (st, int32 (0));
%!     [~, number_time] = trailer (h);
%!     x = read_freq (h);
%!     [~, number_freq] = trailer (h);
%!     assert (number_time, int32 (b));
%!     assert (number_freq, int32 (b));
%!     X = abs (fft (t .* w)) * 2 / sum (w);
%!     assert (x(2:512), X(2:512), 1e-12);
%!   end
%!   % Frequency first, then time: the same block again.
%!   x = read_freq (h);
%!   [st, t, count] = qda7720 ('readFloat64Data', h, 1, 'TIME_DATA', n, 'WAIT_FLAG');
%!   [~, number] = trailer (h);
%!   assert (number, int32 (11));
%!   X = abs (fft (t .* w)) * 2 / sum (w);
%!   assert (x(2:512), X(2:512), 1e-12);
%!   % A second read of a type already read takes the next block.
%!   x = read_freq (h);
%!   [~, number] = trailer (h);
%!   assert (number, int32 (12));
%! unwind_protect_cleanup
%!   st = qda7720 ('close', h);
%! end_unwind_protect
