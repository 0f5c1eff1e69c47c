% A five-step frequency sweep: source 1 steps through five frequencies
% while input 1, which sees it, measures; each step reads one block and
% its spectrum and reports the strongest line and its level.
%
% One measurement serves the whole sweep: a change of a source reaches the
% first block taken after it (README, "A first measurement"), so each step
% sets the frequency and then reads a new block. Span and blocksize stay
% as initMeasure took them.
if exist('qda7720_call', 'file') ~= 2
  addpath(fullfile(fileparts(fileparts(mfilename('fullpath'))), 'build', 'bin'));
end

steps = [200 500 1000 2000 4000];   % Hz, inside the 5000 Hz span
level = 1;                          % V peak

[h, closer] = qda7720_open('VXI0::8::INSTR');
g = qda7720_call('createChannelGroup', h, 1, 1);
qda7720_call('setEnable', h, g, 'ENABLE_TYPE_TIME', 'ENABLE_ON');
qda7720_call('setEnable', h, g, 'ENABLE_TYPE_FREQ', 'ENABLE_ON');
qda7720_call('setSpan', h, g, 5000);
qda7720_call('setBlocksize', h, g, 2048);
span = qda7720_call('getSpan', h, g);
blocksize = qda7720_call('getBlocksize', h, g);
df = 2.56 * span / blocksize;

qda7720_call('setAmpScale', h, 4097, level);
qda7720_call('setSineFreq', h, 4097, steps(1));
qda7720_call('setActive', h, 4097, 'CHANNEL_ON');
qda7720_call('initMeasure', h, g);

fprintf('%10s  %10s  %10s  %8s\n', 'set (Hz)', 'found (Hz)', 'level (V)', 'block');
found = zeros(size(steps));
levels = zeros(size(steps));
for i = 1:numel(steps)
  qda7720_call('setSineFreq', h, 4097, steps(i));
  [x, n] = qda7720_call('readFloat64Data', h, g, 'TIME_DATA', blocksize, 'WAIT_FLAG');
  [X, m] = qda7720_call('readFloat64Data', h, g, 'FREQ_DATA', blocksize / 2, 'WAIT_FLAG');
  [blockStart, trigCorr, rpm1, rpm2, info, block] = qda7720_call('readTrailerData', h);
  [levels(i), k] = max(X(1:m));
  found(i) = (k - 1) * df;
  fprintf('%10.1f  %10.3f  %10.4f  %8d\n', steps(i), found(i), levels(i), block);
end
qda7720_call('finishMeasure', h, g);
clear closer

if any(abs(found - steps) > df / 2) || any(abs(levels - level) > 0.02 * level)
  error('sweep:measured', 'a step was not measured at its frequency and level');
end
