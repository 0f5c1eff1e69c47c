% Speed of the simulated module's own analysis, 16 inputs x 8192 samples a
% block at the default span, through the plug-in, all in one Octave run:
%   FREQ_DATA against Octave's own windowed fft of blocks of the same size
%   (Hanning window, magnitudes of the first half, on a 8192 x 16 matrix);
%   ORDER_DATA and OCTAVE_DATA of the same blocks as ratios to FREQ_DATA;
%   and each as a multiple of the module's real-time rate (the seconds of
%   signal 16 blocks hold, over the seconds a read of them takes).
% Each figure is the median of `repeats` reads (default 15); the machine's
% load moves every figure, the ratios within one run are what to compare.
%   octave-cli --no-history bench/analysis_rates.m
addpath (fullfile (fileparts (mfilename ('fullpath')), '..', 'build', 'bin'));
repeats = 15;
inputs = 16;
block = 8192;
ids = int32 (1:inputs);

function s = ifelse_text (c)
  if (c)
    s = 'yes';
  else
    s = 'NO';
  end
end

function h = open_rack (ids, block, type)
  if (strcmp (type, 'ORDER_DATA'))
    % Order tracking needs a turning shaft: 6000 rev/min (16 revolutions a
    % block, more than the 1 / DeltaOrder = 10 a record takes), orders 1
    % and 2.5 on every input, tach 1 on.
    file = [tempname() '.ini'];
    fid = fopen (file, 'w');
    fprintf (fid, '[module 8]\nrpm = 6000\n');
    fprintf (fid, '[input 8.%d]\norders = 1 0.5, 2.5 0.2\n', ids);
    fclose (fid);
    setenv ('QDA7720_SIM_CONFIG', file);
  end
  [st, h] = qda7720 ('init', 'VXI0::8::INSTR', 1, 1);
  assert (st, int32 (0));
  if (strcmp (type, 'ORDER_DATA'))
    setenv ('QDA7720_SIM_CONFIG', '');
    delete (file);
    assert (qda7720 ('setActive', h, 8193, 'CHANNEL_ON'), int32 (0));
  end
  [st, g] = qda7720 ('createChannelGroup', h, numel (ids), ids);
  assert (st, int32 (0));
  assert (qda7720 ('setBlocksize', h, g, block), int32 (0));
  % A sine on source 1 (odd inputs), noise on source 2 (even inputs).
  assert (qda7720 ('setActive', h, 4097, 'CHANNEL_ON'), int32 (0));
  assert (qda7720 ('setActive', h, 4098, 'CHANNEL_ON'), int32 (0));
  assert (qda7720 ('setSourceMode', h, 4098, 'SOURCE_MODE_RAND'), int32 (0));
  assert (qda7720 ('setWindow', h, g, 'WINDOW_HANNING'), int32 (0));
  if (! strcmp (type, 'TIME_DATA'))
    enable = strrep (type, '_DATA', '');
    st = qda7720 ('setEnable', h, g, ['ENABLE_TYPE_' enable], 'ENABLE_ON');
    if (st != 0)
      h = [];
      return;
    end
  end
  assert (qda7720 ('initMeasure', h, g), int32 (0));
  h = {h, g};
end

function [t, cpu, ok] = timed (run, repeats)
  % The median wall-clock time of `repeats` calls of run () and the mean
  % processor time of one; a first call warms the path and is not counted.
  % ok is false (t and cpu NaN) as soon as a call returns false.
  t = NaN;
  cpu = NaN;
  times = zeros (1, repeats);
  for r = 0:repeats
    if (r == 1)
      c0 = cputime ();
    end
    tic;
    ok = run ();
    e = toc;
    if (! ok)
      return;
    end
    if (r > 0)
      times(r) = e;
    end
  end
  t = median (times);
  cpu = (cputime () - c0) / repeats;
end

function ok = read_blocks (h, g, type, count)
  % One read of the group's blocks: false on an error, or an order block
  % not tracked (a warning).
  [st, x, n] = qda7720 ('readFloat64Data', h, g, type, count, 'WAIT_FLAG');
  ok = (st == 0);
end

function ok = windowed_fft (x, w)
  X = abs (fft (x .* w));
  X = X(1:rows (x) / 2, :);
  ok = true;
end

function [t, ok, cpu] = time_reads (hg, type, count, repeats)
  t = NaN;
  cpu = NaN;
  ok = ! isempty (hg);
  if (! ok)
    return;
  end
  [h, g] = deal (hg{:});
  [t, cpu, ok] = timed (@() read_blocks (h, g, type, count), repeats);
  if (ok)
    st = qda7720 ('close', h);
  end
end

fs_default = 51200;   % 2.56 x the default 20 kHz span
block_seconds = block / fs_default;   % the signal one block of every input holds

% Octave's own windowed fft of the same block size.
x = randn (block, inputs);
w = 0.5 - 0.5 * cos (2 * pi * (0:block - 1)' / block);
[t_fft, cpu_fft] = timed (@() windowed_fft (x, w), repeats);

[t_time, ok_time, cpu_time] = time_reads (open_rack (ids, block, 'TIME_DATA'), 'TIME_DATA', inputs * block, repeats);
[t_freq, ok_freq, cpu_freq] = time_reads (open_rack (ids, block, 'FREQ_DATA'), 'FREQ_DATA', inputs * block / 2, repeats);
[t_order, ok_order, cpu_order] = time_reads (open_rack (ids, block, 'ORDER_DATA'), 'ORDER_DATA', inputs * 4096, repeats);
[t_oct, ok_oct, cpu_oct] = time_reads (open_rack (ids, block, 'OCTAVE_DATA'), 'OCTAVE_DATA', inputs * 64, repeats);

% Wall-clock medians, and the processor time a read takes (its mean over
% the reads): on a machine others share, the wall clock also counts the
% time the process waited for a processor.
printf ('16 inputs x %d samples, median of %d reads (wall clock; cpu: processor time a read)\n', block, repeats);
printf ('  Octave fft (windowed)  %8.3f ms  cpu %8.3f ms\n', 1e3 * t_fft, 1e3 * cpu_fft);
printf ('  TIME_DATA              %8.3f ms  cpu %8.3f ms  %6.1fx real time\n', 1e3 * t_time, 1e3 * cpu_time, ...
        block_seconds / t_time);
printf ('  FREQ_DATA              %8.3f ms  cpu %8.3f ms  %6.1fx real time  ratio to Octave fft %.2f (cpu %.2f)\n', ...
        1e3 * t_freq, 1e3 * cpu_freq, block_seconds / t_freq, t_freq / t_fft, cpu_freq / cpu_fft);
names = {'ORDER_DATA', 'OCTAVE_DATA'};
ts = [t_order, t_oct];
cpus = [cpu_order, cpu_oct];
oks = [ok_order, ok_oct];
for k = 1:2
  if (oks(k))
    printf (['  %-22s %8.3f ms  cpu %8.3f ms  %6.1fx real time  ratio to FREQ_DATA %.2f (cpu %.2f)\n' ...
             '  %-22s 10x real time: %s by the wall clock, %s by processor time (%.1fx)\n'], ...
            names{k}, 1e3 * ts(k), 1e3 * cpus(k), block_seconds / ts(k), ts(k) / t_freq, cpus(k) / cpu_freq, ...
            '', ifelse_text (block_seconds / ts(k) >= 10), ifelse_text (block_seconds / cpus(k) >= 10), ...
            block_seconds / cpus(k));
  else
    printf ('  %-22s not offered by this build\n', names{k});
  end
end
