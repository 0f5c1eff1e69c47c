% A shaft that moves: the speed profile of the rack file, order tracking
% against the user's own arithmetic on the same block's time data, the
% order-tracking warnings and arming by speed and time.

%!function r = revs (t, f0, f1, T)
%!  % The run-up's angle (revolutions) at t s: FROM to TO rev/s over T s.
%!  a = (f1 - f0) / T;
%!  r = f0 * t + a * t .^ 2 / 2;
%!  late = t > T;
%!  r(late) = f0 * T + a * T ^ 2 / 2 + f1 * (t(late) - T);
%!endfunction

%!function t = time_of (r, f0, f1, T)
%!  % When the run-up's angle reaches r revolutions.
%!  a = (f1 - f0) / T;
%!  t = 2 * r ./ (f0 + sqrt (f0 ^ 2 + 2 * a * r));
%!  late = r > f0 * T + a * T ^ 2 / 2;
%!  t(late) = T + (r(late) - f0 * T - a * T ^ 2 / 2) / f1;
%!endfunction

%!function rpm = rpm_at (t, f0, f1, T)
%!  rpm = 60 * (f0 + (f1 - f0) * min (t, T) / T);
%!endfunction

%!test
%! % A run-up 600 -> 6000 rev/min over 20 s; input 1 carries orders 1 and
%! % 2.5. Every block's order spectrum matches the rack's amplitudes and an
%! % order analysis of the block's own time data.
%! h = rack_session (sprintf (['[module 8]\nrpm = 600, 6000, 20\n', ...
%!                            '[input 8.1]\norders = 1 0.5, 2.5 0.2\n']));
%! unwind_protect
%!   fs = 3200; N = 4096; dO = 0.5; L = 64;
%!   f0 = 10; f1 = 100; T = 20;                       % rev/s
%!   assert (qda7720 ('setSpan', h, 1, 1250), int32 (0));
%!   assert (qda7720 ('setBlocksize', h, 1, N), int32 (0));
%!   assert (qda7720 ('setRange', h, 1, 0), int32 (0));
%!   assert (qda7720 ('setWindow', h, 1, 'WINDOW_UNIFORM'), int32 (0));
%!   assert (qda7720 ('setDeltaOrder', h, 1, dO), int32 (0));
%!   assert (qda7720 ('setMaxOrder', h, 1, 10), int32 (0));
%!   assert (qda7720 ('setActive', h, 8193, 'CHANNEL_ON'), int32 (0));
%!   assert (qda7720 ('setEnable', h, 1, 'ENABLE_TYPE_ORDER', 'ENABLE_ON'), int32 (0));
%!   [st, g] = qda7720 ('createChannelGroup', h, 2, [1 8193]);
%!   assert (st, int32 (0));
%!   assert (qda7720 ('initMeasure', h, g), int32 (0));
%!   [st, rpm] = qda7720 ('getCurrentRpm', h, 8193);
%!   assert (rpm, 600, 0.6);
%!   want = [0.5; 0.2]; lines = [1; 2.5] / dO + 1;
%!   for b = 1:17
%!     [st, x, n] = qda7720 ('readFloat64Data', h, 1, 'TIME_DATA', N, 'WAIT_FLAG');
%!     assert ([st n], [int32(0) int32(N)]);
%!     [st, o, n] = qda7720 ('readFloat64Data', h, 1, 'ORDER_DATA', 100, 'WAIT_FLAG');
%!     assert ([st n], [int32(0) int32(21)]);
%!     [st, t0, t2, rpm1, rpm2, info, number, span, rate] = qda7720 ('readTrailerData', h);
%!     assert (number, int32 (b));
%!     assert (t0, (b - 1) * N / fs, 1e-9);
%!     % RPM readouts follow the profile.
%!     assert (rpm1, rpm_at (t0, f0, f1, T), 1e-3 * rpm_at (t0, f0, f1, T));
%!     [st, rpm] = qda7720 ('getDataRpm', h, 8193);
%!     assert (rpm, rpm1, 1e-3 * rpm1);
%!     [st, rpm] = qda7720 ('getCurrentRpm', h, 8193);
%!     now = rpm_at (t0 + N / fs, f0, f1, T);
%!     assert (rpm, now, 1e-3 * now);
%!     if (b == 1)
%!       % Tach edge k when the shaft has turned k revolutions (TachPpr 1).
%!       [st, ticks, n] = qda7720 ('getRawTachs', h, 8193, 100);
%!       assert ([st n], [int32(0) int32(floor (revs (N / fs, f0, f1, T)) + 1)]);
%!       k = (0:double (n) - 1)';
%!       assert (double (ticks(1:n)), round (time_of (k, f0, f1, T) * 24e6), 1);
%!     end
%!     % The user's own order analysis of the block: from the first whole
%!     % revolution in it, 1 / dO revolutions in L samples of constant angle.
%!     tt = t0 + (0:N-1)' / fs;
%!     a0 = ceil (revs (t0, f0, f1, T) - 1e-9);
%!     tau = time_of (a0 + (0:L-1)' / (L * dO), f0, f1, T);
%!     X = abs (fft (interp1 (tt, x, tau, 'spline'))) * 2 / L;
%!     db = @(v) 20 * log10 (v);
%!     assert (abs (db (o(lines)) - db (want)) < 0.2);
%!     assert (abs (db (o(lines)) - db (X(lines))) < 0.2);
%!     others = o; others(lines) = [];
%!     assert (db (max (others)) < db (min (want)) - 40);
%!   end
%! unwind_protect_cleanup
%!   st = qda7720 ('close', h);
%! end_unwind_protect

%!test
%! % Each warning of order tracking once, as the read's status and through
%! % getMeasWarning; the lines of such a block are 0.
%! cases = {
%!   % rack speed, span, blocksize, DeltaOrder, MaxOrder, tach on, warning
%!   '600',  1250, 1024, 0.1, 10, true,  'LOST_RPM_TOO_LOW'
%!   '600',  1250, 4096, 0.5, 10, false, 'LOST_NOT_ENOUGH_TACHS'
%!   '6000', 1250, 4096, 0.5, 20, true,  'LOST_RPM_TOO_HIGH'
%! };
%! for c = 1:rows (cases)
%!   [speed, span, N, dO, maxo, tach, name] = cases{c, :};
%!   h = rack_session (sprintf ('[module 8]\nrpm = %s\n[input 8.1]\norders = 1 0.5\n', speed));
%!   unwind_protect
%!     assert (qda7720 ('setSpan', h, 1, span), int32 (0));
%!     assert (qda7720 ('setBlocksize', h, 1, N), int32 (0));
%!     assert (qda7720 ('setDeltaOrder', h, 1, dO), int32 (0));
%!     assert (qda7720 ('setMaxOrder', h, 1, maxo), int32 (0));
%!     if (tach)
%!       assert (qda7720 ('setActive', h, 8193, 'CHANNEL_ON'), int32 (0));
%!     end
%!     assert (qda7720 ('setEnable', h, 1, 'ENABLE_TYPE_ORDER', 'ENABLE_ON'), int32 (0));
%!     assert (qda7720 ('initMeasure', h, 1), int32 (0));
%!     warn = qda7720 ('-constant', name);
%!     [st, o, n] = qda7720 ('readFloat64Data', h, 1, 'ORDER_DATA', 1000, 'WAIT_FLAG');
%!     assert (st, int32 (warn));
%!     assert (n, int32 (round (maxo / dO) + 1));
%!     assert (all (o(1:n) == 0));
%!     [st, w, count] = qda7720 ('getMeasWarning', h, 1, 10);
%!     assert ([st count], [int32(0) int32(1)]);
%!     assert (w(1), int16 (warn));
%!     [st, text] = qda7720 ('error_message', h, warn);
%!     assert (strncmp (text, 'Warning: order tracking lost the block: ', 40));
%!   unwind_protect_cleanup
%!     st = qda7720 ('close', h);
%!   end_unwind_protect
%! end

%!test
%! % Arming by speed and time: each block starts where the shaft reaches
%! % the next arm point, getNextArmRpm tells it beforehand and the trailer
%! % gives the speed there; past the last step no block comes. On a
%! % run-down ARM_RPM_DELTA steps from RpmHigh down to RpmLow, the lowest
%! % speed a step too.
%! up = @(t) rpm_at (t, 10, 100, 20);       % 600 -> 6000 rev/min over 20 s
%! down = @(t) rpm_at (t, 100, 10, 20);     % 6000 -> 600
%! cases = {
%!   % arm mode, rack rpm, profile, RpmLow, RpmHigh, RpmInterval, ArmTimeInterval, block start speeds, last
%!   'ARM_RPM_RUNUP',   '600, 6000, 20', up,   1000, 3000, 500,  1, [1000 1500 2000 2500 3000], true
%!   'ARM_RPM_RUNDOWN', '6000, 600, 20', down, 1000, 3000, 500,  1, [3000 2500 2000 1500 1000], true
%!   'ARM_RPM_DELTA',   '600, 6000, 20', up,   1000, 2000, 400,  1, [1000 1400 1800], true
%!   'ARM_RPM_DELTA',   '6000, 600, 20', down, 1000, 2000, 500,  1, [2000 1500 1000], true
%!   'ARM_TIME',        '600, 6000, 20', up,   600,  6000, 100,  4, up([0 4 8 12 16 20]), false
%!   'ARM_TIME_OR_RPM', '600, 6000, 20', up,   600,  6000, 1000, 5, [600 1600 2600 3600 4600 5600 6000], false
%! };
%! for c = 1:rows (cases)
%!   [mode, rack, profile, low, high, step, period, speeds, last] = cases{c, :};
%!   h = rack_session (sprintf ('[module 8]\nrpm = %s\n', rack));
%!   unwind_protect
%!     assert (qda7720 ('setSpan', h, 1, 1250), int32 (0));
%!     assert (qda7720 ('setActive', h, 8193, 'CHANNEL_ON'), int32 (0));
%!     assert (qda7720 ('setArmMode', h, 1, mode), int32 (0));
%!     assert (qda7720 ('setRpmLow', h, 1, low), int32 (0));
%!     assert (qda7720 ('setRpmHigh', h, 1, high), int32 (0));
%!     assert (qda7720 ('setRpmInterval', h, 1, step), int32 (0));
%!     assert (qda7720 ('setArmTimeInterval', h, 1, period), int32 (0));
%!     assert (qda7720 ('initMeasure', h, 1), int32 (0));
%!     for b = 1:numel (speeds)
%!       [st, next] = qda7720 ('getNextArmRpm', h, 1);
%!       assert (next, speeds(b), 1e-6);
%!       [st, x, n] = qda7720 ('readFloat64Data', h, 1, 'TIME_DATA', 1024, 'NO_WAIT_FLAG');
%!       assert (st, int32 (0));
%!       [st, t0, t2, rpm1, rpm2, info, number, span, rate] = qda7720 ('readTrailerData', h);
%!       assert (rpm1, speeds(b), 1e-3 * speeds(b));
%!       assert (profile (t0), speeds(b), 1e-3 * speeds(b));
%!     end
%!     if (last)
%!       [st, x, n] = qda7720 ('readFloat64Data', h, 1, 'TIME_DATA', 1024, 'NO_WAIT_FLAG');
%!       assert (st, int32 (-1074001654));     % ERR_NO_DATA
%!     end
%!   unwind_protect_cleanup
%!     st = qda7720 ('close', h);
%!   end_unwind_protect
%! end

%!test
%! % Orders pass the anti-alias filters like every signal: order 30 of a
%! % shaft at 6000 rev/min (3000 Hz) lies above half of 3200 samples/s; with
%! % the filters on it is gone from the time data, with them off it aliases
%! % to 200 Hz. Order 1 (100 Hz) passes either way.
%! cases = {
%!   % analog filter, digital filter, the 200 Hz line (V), tolerance
%!   'ANTI_ALIAS_ANALOG_ON',  'ANTI_ALIAS_DIGITAL_ON',  0,   5e-4
%!   'ANTI_ALIAS_ANALOG_OFF', 'ANTI_ALIAS_DIGITAL_OFF', 0.5, 5e-3
%! };
%! N = 4096;
%! for c = 1:rows (cases)
%!   [analog, digital, alias, tol] = cases{c, :};
%!   h = rack_session (sprintf ('[module 8]\nrpm = 6000\n[input 8.1]\norders = 1 0.5, 30 0.5\n'));
%!   unwind_protect
%!     assert (qda7720 ('setSpan', h, 1, 1250), int32 (0));
%!     assert (qda7720 ('setBlocksize', h, 1, N), int32 (0));
%!     assert (qda7720 ('setRange', h, 1, 10), int32 (0));
%!     assert (qda7720 ('setAntiAliasAnalog', h, 1, analog), int32 (0));
%!     assert (qda7720 ('setAntiAliasDigital', h, 1, digital), int32 (0));
%!     assert (qda7720 ('initMeasure', h, 1), int32 (0));
%!     [st, x, n] = qda7720 ('readFloat64Data', h, 1, 'TIME_DATA', N, 'WAIT_FLAG');
%!     assert ([st n], [int32(0) int32(N)]);
%!     X = abs (fft (x)) * 2 / N;            % 0.78125 Hz a line
%!     assert (X(129), 0.5, 5e-3);           % 100 Hz
%!     assert (X(257), alias, tol);          % 200 Hz
%!   unwind_protect_cleanup
%!     st = qda7720 ('close', h);
%!   end_unwind_protect
%! end

