% The level of a random-noise source: Gaussian, RMS a quarter of its peak A
% (A = 10^(range/20) x AmpScale), clipped at A, seen by the input that loops
% it back.

%!function x = noise_samples (source_range, amp_scale, filters_off)
%!  % 8 blocks of 4096 samples of input 1 (full scale 10 V) while source 1
%!  % plays random noise; span 5000 Hz, 12800 samples/s.
%!  h = open_module ();
%!  unwind_protect
%!    assert (qda7720 ('setSpan', h, 1, 5000), int32 (0));
%!    assert (qda7720 ('setBlocksize', h, 1, 4096), int32 (0));
%!    assert (qda7720 ('setRange', h, 1, 20), int32 (0));
%!    if filters_off
%!      assert (qda7720 ('setAntiAliasAnalog', h, 1, 'ANTI_ALIAS_ANALOG_OFF'), int32 (0));
%!      assert (qda7720 ('setAntiAliasDigital', h, 1, 'ANTI_ALIAS_DIGITAL_OFF'), int32 (0));
%!    end
%!    assert (qda7720 ('setSourceMode', h, 4097, 'SOURCE_MODE_RAND'), int32 (0));
%!    assert (qda7720 ('setRange', h, 4097, source_range), int32 (0));
%!    assert (qda7720 ('setAmpScale', h, 4097, amp_scale), int32 (0));
%!    assert (qda7720 ('setActive', h, 4097, 'CHANNEL_ON'), int32 (0));
%!    assert (qda7720 ('initMeasure', h, 1), int32 (0));
%!    x = zeros (4096, 8);
%!    for b = 1:8
%!      [st, t, n] = qda7720 ('readFloat64Data', h, 1, 'TIME_DATA', 4096, 'WAIT_FLAG');
%!      assert (st, int32 (0));
%!      assert (n, int32 (4096));
%!      x(:, b) = t;
%!    end
%!  unwind_protect_cleanup
%!    st = qda7720 ('close', h);
%!  end_unwind_protect
%!endfunction

%!function p = power_below (x, fraction_of_fs)
%!  % Mean-square value of the lines of each column between DC (excluded)
%!  % and fraction_of_fs x the sample rate, averaged over the columns.
%!  n = rows (x);
%!  X = fft (x);
%!  k = 2:floor (fraction_of_fs * n) + 1;
%!  p = mean (2 * sum (abs (X(k, :)) .^ 2, 1) / n ^ 2);
%!endfunction

%!test
%! % Source range (dB), AmpScale, peak A.
%! cases = [0 1 1; -6 1 10 ^ (-6 / 20); 0 0.3 0.3];
%! for c = 1:rows (cases)
%!   A = cases(c, 3);
%!   % The anti-alias filters off: the whole noise arrives.
%!   x = noise_samples (cases(c, 1), cases(c, 2), true);
%!   assert (sqrt (mean (x(:) .^ 2)), A / 4, 0.03 * A / 4);
%!   assert (abs (mean (x(:))) < 0.01 * A);
%!   assert (max (abs (x(:))) <= A * (1 + 1e-9) + 1e-3);     % clipped at A
%!   assert (max (abs (x(:))) > 0.75 * A);                  % beyond 3 RMS somewhere
%!   % The filters as they come: white noise of RMS A/4 spread over
%!   % 0..fs/2 puts 1/2.56 of its power below span/2 (fs/5.12), where any
%!   % anti-alias filter passes it unchanged.
%!   y = noise_samples (cases(c, 1), cases(c, 2), false);
%!   assert (power_below (y, 1 / 5.12), (A / 4) ^ 2 / 2.56, 0.05 * (A / 4) ^ 2 / 2.56);
%! end
