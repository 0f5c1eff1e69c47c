% Measure a tone on input 1 and find its frequency and level.
%
% In the simulated module input 1 sees source 1 (4097), so the source makes
% the tone: a sine of 1234.375 Hz at 0.5 V peak. The measurement follows
% the order of "A first measurement" in the README: open, group, enable
% the data types, span and blocksize, initMeasure, read, finishMeasure,
% close. Run it with the plug-in's folder on the path (build/bin, or
% <prefix>/lib/qda7720 once installed).
if exist('qda7720_call', 'file') ~= 2
  addpath(fullfile(fileparts(fileparts(mfilename('fullpath'))), 'build', 'bin'));
end

tone = 1234.375;   % Hz
level = 0.5;       % V peak

[h, closer] = qda7720_open('VXI0::8::INSTR');
g = qda7720_call('createChannelGroup', h, 1, 1);
qda7720_call('setEnable', h, g, 'ENABLE_TYPE_TIME', 'ENABLE_ON');
qda7720_call('setEnable', h, g, 'ENABLE_TYPE_FREQ', 'ENABLE_ON');
qda7720_call('setSpan', h, g, 5000);
qda7720_call('setBlocksize', h, g, 4096);
qda7720_call('setWindow', h, g, 'WINDOW_HANNING');
span = qda7720_call('getSpan', h, g);
blocksize = qda7720_call('getBlocksize', h, g);

qda7720_call('setSineFreq', h, 4097, tone);
qda7720_call('setAmpScale', h, 4097, level);    % peak volts at the source's 0 dB range
qda7720_call('setActive', h, 4097, 'CHANNEL_ON');

qda7720_call('initMeasure', h, g);
[x, n] = qda7720_call('readFloat64Data', h, g, 'TIME_DATA', blocksize, 'WAIT_FLAG');
[X, m] = qda7720_call('readFloat64Data', h, g, 'FREQ_DATA', blocksize / 2, 'WAIT_FLAG');
qda7720_call('finishMeasure', h, g);
clear closer

fs = 2.56 * span;              % sample rate, Hz
df = fs / blocksize;           % spectrum lines are df apart, line 1 at 0 Hz
[peak, k] = max(X(1:m));
found = (k - 1) * df;
fprintf('span %g Hz, sample rate %g Hz, blocksize %d: lines %.4f Hz apart\n', span, fs, blocksize, df);
fprintf('time data: %d samples, rms %.4f V, peak %.4f V\n', n, sqrt(mean(x(1:n) .^ 2)), max(abs(x(1:n))));
fprintf('tone: line %d, %.3f Hz, %.4f V peak\n', k, found, peak);

if abs(found - tone) > df / 2 || abs(peak - level) > 0.01 * level
  error('tone:measured', 'expected %.3f Hz at %.4f V, measured %.3f Hz at %.4f V', tone, level, found, peak);
end
